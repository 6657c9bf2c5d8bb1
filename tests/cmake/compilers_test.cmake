# The cross compilers' packages, as the table names them: Debian's name
# for each (g++-TRIPLET, with '-' for '_'), among what CI installs on each
# release that builds it (PRINT=compilers), and, where the compiler is
# installed, the package that dpkg says it is from.
#   cmake -P tests/cmake/compilers_test.cmake
# PRINT=compilers names only what apt knows by that exact name, as apt
# shows what matches a name it does not know as a pattern: with APT=pattern
# or APT=exact, it is run with an apt-cache that answers every name so, in
# DIR, and must name none or all of the cross compilers.
#   cmake -DAPT=pattern|exact -DDIR=SCRATCH -P tests/cmake/compilers_test.cmake
cmake_minimum_required(VERSION 3.25)
set(source ${CMAKE_CURRENT_LIST_DIR}/../..)
include(${source}/architectures.cmake)
# message() writes to standard error; the lines are the test's output.
function(say line)
    execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${line}")
endfunction()

if(DEFINED APT)
    greeting_cross_architectures(names triplets)
    set(all "")
    foreach(name IN LISTS names)
        greeting_architecture(name ${name} row)
        list(APPEND all ${row_compiler})
    endforeach()
    file(MAKE_DIRECTORY ${DIR})
    if(APT STREQUAL "pattern")
        # Packages whose names hold the one asked for, never that one.
        set(answer "'Package: lib%s-dev\\n\\nPackage: %s-dbg\\n\\n' \"$name\" \"$name\"")
        set(wanted "")
    else()
        set(answer "'Package: %s\\n\\n' \"$name\"")
        set(wanted ${all})
    endif()
    # The name is the last word: apt-cache show --no-all-versions NAME.
    file(WRITE ${DIR}/apt-cache "#!/bin/sh\nfor name; do :; done\nprintf ${answer}\n")
    file(CHMOD ${DIR}/apt-cache PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env "PATH=${DIR}:$ENV{PATH}"
            ${CMAKE_COMMAND} -DPRINT=compilers -P ${source}/architectures.cmake
        OUTPUT_VARIABLE printed OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    file(REMOVE_RECURSE ${DIR})
    say("with an apt-cache that answers every name as ${APT}, PRINT=compilers names: '${printed}'")
    string(JOIN " " wanted ${wanted})
    if(NOT printed STREQUAL wanted)
        say("FAIL: exact-name: PRINT=compilers names '${printed}', want '${wanted}'")
        message(FATAL_ERROR "PRINT=compilers does not name exactly what apt knows by that name")
    endif()
    return()
endif()

greeting_cross_architectures(names triplets)
find_program(DPKG_QUERY dpkg-query)
set(failed 0)
foreach(name IN LISTS names)
    greeting_architecture(name ${name} row)
    string(REPLACE "_" "-" wanted g++-${row_triplet})
    set(line "${name}: ${row_triplet}-g++ from ${row_compiler}")
    if(NOT row_compiler STREQUAL wanted)
        say("FAIL: ${name}: the table names ${row_compiler}, Debian ${wanted}")
        set(failed 1)
    endif()
    unset(path)
    find_program(path NAMES ${row_triplet}-g++ NO_CACHE)
    if(path AND DPKG_QUERY)
        execute_process(COMMAND ${DPKG_QUERY} -S ${path} OUTPUT_VARIABLE owner ERROR_QUIET
            OUTPUT_STRIP_TRAILING_WHITESPACE)
        string(REGEX REPLACE ":.*" "" owner "${owner}")
        if(owner STREQUAL row_compiler)
            string(APPEND line " (dpkg: ${path} is ${owner}'s)")
        elseif(owner)
            say("FAIL: ${name}: dpkg says ${path} is ${owner}'s, the table ${row_compiler}'s")
            set(failed 1)
        else()
            string(APPEND line " (no package owns ${path} here)")
        endif()
    else()
        string(APPEND line " (not installed here)")
    endif()
    foreach(release IN LISTS greeting_releases)
        greeting_built_in(${row_built} ${release} letter)
        if(letter STREQUAL "-")
            continue()
        endif()
        execute_process(COMMAND ${CMAKE_COMMAND} -DPRINT=compilers -DRELEASE=${release}
                -P ${source}/architectures.cmake
            OUTPUT_VARIABLE listed OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
        separate_arguments(listed UNIX_COMMAND "${listed}")
        if(NOT row_compiler IN_LIST listed)
            say("FAIL: ${name}: ${row_compiler} is not among the compilers that CI installs on ${release} (cmake -DPRINT=compilers -DRELEASE=${release} -P architectures.cmake)")
            set(failed 1)
        endif()
    endforeach()
    say("${line}")
endforeach()
if(failed)
    message(FATAL_ERROR "a cross compiler is not held to the package that brings it")
endif()
