# One run of check_run.cmake on a made-up build: tests a, b (may-skip)
# and c's case, a GoogleTest program's. RUN says what the run did:
# passes, b skipped; fails_a_skip, a skipped too; fails_a_left_out, a not
# run at all; fails_a_lost_discovery, c's case not defined. The list of
# what the build must run names a and c's suite; fails_a_lost_test, e too,
# which is not defined; fails_a_listed_skip, b too, which may skip. The check must
# pass the first, and fail each other: what it says is shown only then, for
# the test's pass expression, which ignores the exit status.
#   cmake -DRUN=passes|fails_a_skip|fails_a_left_out|fails_a_lost_discovery|
#       fails_a_lost_test|fails_a_listed_skip -DCHECK=check_run.cmake -P check_run_test.cmake
cmake_minimum_required(VERSION 3.25)
string(RANDOM LENGTH 8 name)
set(work ${CMAKE_CURRENT_BINARY_DIR}/check_run_test_${RUN}_${name})
file(MAKE_DIRECTORY ${work})
set(c [[{"name": "c.Case", "command": ["/bin/c_test", "--gtest_filter=c.Case"]}]])
set(c_name c.Case)
if(RUN STREQUAL "fails_a_lost_discovery")
    set(c [[{"name": "d", "command": ["/bin/d"]}]])
    set(c_name d)
endif()
file(WRITE ${work}/tests.json "{\"tests\": [
    {\"name\": \"a\", \"command\": [\"/bin/a\"]},
    {\"name\": \"b\", \"command\": [\"/bin/b\"],
        \"properties\": [{\"name\": \"LABELS\", \"value\": [\"may-skip\"]}]},
    ${c}]}")
set(a "<testcase name=\"a\" classname=\"a\" time=\"0\" status=\"run\">\n")
if(RUN STREQUAL "fails_a_skip")
    string(REPLACE "\"run\"" "\"notrun\"" a "${a}")
elseif(RUN STREQUAL "fails_a_left_out")
    set(a "")
endif()
file(WRITE ${work}/junit.xml "<testsuite>
${a}<testcase name=\"b\" classname=\"b\" time=\"0\" status=\"notrun\">
<testcase name=\"${c_name}\" classname=\"${c_name}\" time=\"0\" status=\"run\">
</testsuite>\n")
file(WRITE ${work}/programs "/bin/c_test\n")
set(expected "# must run\na\nc.\n")
if(RUN STREQUAL "fails_a_lost_test")
    string(APPEND expected "e\n")
elseif(RUN STREQUAL "fails_a_listed_skip")
    string(APPEND expected "b\n")
endif()
file(WRITE ${work}/expected "${expected}")
execute_process(COMMAND ${CMAKE_COMMAND} -DJSON=${work}/tests.json -DJUNIT=${work}/junit.xml
        -DPROGRAMS=${work}/programs -DEXPECTED=${work}/expected -P ${CHECK}
    RESULT_VARIABLE status OUTPUT_VARIABLE said ERROR_VARIABLE said)
file(REMOVE_RECURSE ${work})
if(RUN STREQUAL "passes" AND NOT status EQUAL 0)
    message(FATAL_ERROR "check_run.cmake failed a run it must pass (${status}):\n${said}")
elseif(NOT RUN STREQUAL "passes" AND status EQUAL 0)
    message(FATAL_ERROR "check_run.cmake passed a run it must fail")
endif()
message("check_run.cmake: status ${status}:\n${said}")
