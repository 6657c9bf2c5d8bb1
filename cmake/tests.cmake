# The test suite, with a time limit for each test, so that a hang fails
# with the test's name rather than stalling a build (CTest's own default is
# 25 minutes). The limit is the test presets' (CMake 4's "ctest --preset"
# reads no other), and the build tree's, for ctest run there or with
# --test-dir.
file(READ ${PROJECT_SOURCE_DIR}/CMakePresets.json tests_presets)
string(JSON tests_count LENGTH "${tests_presets}" testPresets)
math(EXPR tests_last "${tests_count} - 1")
foreach(tests_i RANGE ${tests_last})
    string(JSON tests_name GET "${tests_presets}" testPresets ${tests_i} name)
    if(tests_name STREQUAL "base")
        string(JSON tests_timeout GET "${tests_presets}" testPresets ${tests_i} execution timeout)
    endif()
endforeach()
set(DART_TESTING_TIMEOUT ${tests_timeout} CACHE STRING "Time limit of each test, in seconds")
include(CTest)
