# The cross presets are held to the table: one for each architecture in it
# but amd64, inheriting "cross" alone, and none for anything else; every
# configure preset that is not hidden has a build and a test preset; and
# the README says how to install what their compilers need.
#   cmake -DPRESETS=CMakePresets.json -DREADME=README.md -P tests/presets_test.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../architectures.cmake)
file(READ "${PRESETS}" json)

# The names of the presets of one kind, hidden ones left out.
function(presets_named kind out)
    set(names "")
    string(JSON count LENGTH "${json}" ${kind})
    math(EXPR last "${count} - 1")
    foreach(i RANGE ${last})
        string(JSON preset GET "${json}" ${kind} ${i})
        string(JSON name GET "${preset}" name)
        string(JSON hidden ERROR_VARIABLE none GET "${preset}" hidden)
        if(NOT hidden)
            list(APPEND names ${name})
        endif()
        if(kind STREQUAL "configurePresets")
            string(JSON inherits ERROR_VARIABLE none GET "${preset}" inherits)
            if(inherits STREQUAL "cross")
                list(APPEND cross_presets ${name})
                string(JSON length LENGTH "${preset}")
                if(NOT length EQUAL 2)
                    message(SEND_ERROR "preset ${name} names more than its architecture")
                endif()
            endif()
        endif()
    endforeach()
    set(${out} ${names} PARENT_SCOPE)
    set(cross_presets ${cross_presets} PARENT_SCOPE)
endfunction()

greeting_cross_architectures(table triplets)
presets_named(configurePresets configure)
if(NOT cross_presets STREQUAL table)
    message(SEND_ERROR "the cross presets are '${cross_presets}', the table's architectures '${table}'")
endif()
foreach(kind buildPresets testPresets)
    presets_named(${kind} names)
    if(NOT names STREQUAL configure)
        message(SEND_ERROR "${kind} are '${names}', the configure presets '${configure}'")
    endif()
endforeach()

# The README's lines of the other presets install every package that the
# presets' compilers, clang-tidy and sanitizers need.
if(DEFINED README)
    execute_process(COMMAND ${CMAKE_COMMAND} -DPRESETS=${PRESETS}
            -P ${CMAKE_CURRENT_LIST_DIR}/../cmake/compilers.cmake
        OUTPUT_VARIABLE packages OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    separate_arguments(packages UNIX_COMMAND "${packages}")
    file(READ "${README}" readme)
    string(FIND "${readme}" "<!-- ci: others -->" at)
    string(SUBSTRING "${readme}" ${at} -1 block)
    string(REGEX MATCH "```sh\n[^`]*```" block "${block}")
    string(REGEX MATCHALL "apt-get install [^#\n]*" lines "${block}")
    string(REPLACE "apt-get install" "" words "${lines}")
    separate_arguments(words UNIX_COMMAND "${words}")
    foreach(package IN LISTS packages)
        if(NOT package IN_LIST words)
            message(SEND_ERROR "the README's lines of the other presets do not install ${package}")
        endif()
    endforeach()
endif()
