# The test suite, and a limit for each of its tests, so that a hang fails
# with the test's name instead of stalling a build (CTest's own default is
# 25 minutes). The slowest test takes seconds natively, under a minute
# emulated. The limit is the test presets' (CMake 4's "ctest --preset"
# reads no other), and the build tree's, for ctest run there or with
# --test-dir.
file(READ ${PROJECT_SOURCE_DIR}/CMakePresets.json presets)
string(JSON test_presets_count LENGTH "${presets}" testPresets)
math(EXPR last "${test_presets_count} - 1")
foreach(i RANGE ${last})
    string(JSON name GET "${presets}" testPresets ${i} name)
    if(name STREQUAL "base")
        string(JSON tests_timeout GET "${presets}" testPresets ${i} execution timeout)
    endif()
endforeach()
set(DART_TESTING_TIMEOUT ${tests_timeout} CACHE STRING "Time limit of each test, in seconds")
include(CTest)
