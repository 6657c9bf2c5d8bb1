# Holds a run of the suite to what the build defined, after every run from
# a test preset (CTestCustom.cmake, written by tests/CMakeLists.txt, calls
# it; the presets name the JUnit report in GREETING_JUNIT):
#   - every test the build defines ran, none left out (as ctest -E would);
#   - no test skipped but those that carry the label may-skip, which the
#     build sets where it decides that the test may skip;
#   - every GoogleTest program of the build has cases that ctest runs, so
#     that a lost discovery fails.
# Without GREETING_JUNIT (ctest by hand, or a package's build, which may
# run where ptrace is refused) it checks nothing. Before the run, CLEAR
# removes the last report, so that a stale one is never read.
#   cmake -DCTEST=ctest -DBUILD=DIR -DPROGRAMS=FILE [-DCLEAR=1] -P check_run.cmake
# Its own test gives the tests' definitions as JSON, as ctest shows them:
#   cmake -DJSON=FILE -DJUNIT=FILE -DPROGRAMS=FILE -P check_run.cmake
cmake_minimum_required(VERSION 3.25)
if(NOT DEFINED JUNIT)
    set(JUNIT "$ENV{GREETING_JUNIT}")
endif()
if(JUNIT STREQUAL "")
    return()
endif()
if(CLEAR)
    file(REMOVE "${JUNIT}")
    return()
endif()
if(NOT EXISTS "${JUNIT}")
    message(FATAL_ERROR "FAIL: no JUnit report at ${JUNIT}, which the test preset names")
endif()
if(DEFINED JSON)
    file(READ "${JSON}" json)
else()
    # Unset, so that this ctest checks nothing itself.
    execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=GREETING_JUNIT
            ${CTEST} --show-only=json-v1 --test-dir ${BUILD}
        OUTPUT_VARIABLE json ERROR_VARIABLE error RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "FAIL: ctest --show-only: ${status}: ${error}")
    endif()
endif()

# The tests that may skip, every test's name and its command line.
set(may_skip "")
set(defined "")
set(commands "")
string(JSON count LENGTH "${json}" tests)
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
    string(JSON test GET "${json}" tests ${i})
    string(JSON name GET "${test}" name)
    list(APPEND defined "${name}")
    string(JSON command ERROR_VARIABLE none GET "${test}" command)
    string(APPEND commands "${command}\n")
    string(JSON properties ERROR_VARIABLE none LENGTH "${test}" properties)
    if(NOT properties)
        continue()
    endif()
    math(EXPR last_property "${properties} - 1")
    foreach(p RANGE ${last_property})
        string(JSON property GET "${test}" properties ${p} name)
        if(property STREQUAL "LABELS")
            string(JSON labels GET "${test}" properties ${p} value)
            if(labels MATCHES "\"may-skip\"" OR labels STREQUAL "may-skip")
                list(APPEND may_skip "${name}")
            endif()
        endif()
    endforeach()
endforeach()

set(failed 0)
file(READ "${JUNIT}" report)
string(REGEX MATCHALL "<testcase name=\"[^\"]*\"[^>]* status=\"[a-z]*\"" entries "${report}")
set(reported "")
foreach(entry IN LISTS entries)
    string(REGEX REPLACE "^<testcase name=\"([^\"]*)\".*" "\\1" name "${entry}")
    string(REGEX REPLACE ".* status=\"([a-z]*)\"$" "\\1" status "${entry}")
    foreach(escape "&lt;;<" "&gt;;>" "&quot;;\"" "&apos;;'" "&amp;;&")
        list(GET escape 0 from)
        list(GET escape 1 to)
        string(REPLACE "${from}" "${to}" name "${name}")
    endforeach()
    list(APPEND reported "${name}")
    if(status STREQUAL "notrun" AND NOT name IN_LIST may_skip)
        message("FAIL: ${name} skipped, which this build must run")
        set(failed 1)
    endif()
endforeach()
foreach(name IN LISTS defined)
    if(NOT name IN_LIST reported)
        message("FAIL: ${name} left out of the run")
        set(failed 1)
    endif()
endforeach()

file(STRINGS "${PROGRAMS}" programs)
foreach(program IN LISTS programs)
    string(FIND "${commands}" "\"${program}\"" at)
    if(at LESS 0)
        message("FAIL: ${program}: no test runs its cases")
        set(failed 1)
    endif()
endforeach()
if(failed)
    message(FATAL_ERROR "FAIL: the run is not what the build defined")
endif()
