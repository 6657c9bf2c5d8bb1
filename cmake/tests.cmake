# The test suite, and a limit for each of its tests, so that a hang fails
# with the test's name instead of stalling a build (CTest's own default is
# 25 minutes). The slowest test takes seconds natively, under a minute
# emulated.
set(DART_TESTING_TIMEOUT 300 CACHE STRING "Time limit of each test, in seconds")
include(CTest)

# The presets are held to the table of architectures.
if(BUILD_TESTING)
    add_test(NAME presets_test
        COMMAND ${CMAKE_COMMAND} -DPRESETS=${PROJECT_SOURCE_DIR}/CMakePresets.json
            -P ${CMAKE_CURRENT_LIST_DIR}/presets_test.cmake)
endif()
