# A compiler that a preset, a toolchain file or the command line names by
# name, and that is not installed, stops the configure with the Debian
# package that brings it, rather than with CMake's word that it is not in
# the PATH. Before project(), which would look for it first.
include(${CMAKE_CURRENT_LIST_DIR}/../architectures.cmake)
# Sets <out> to the Debian package of the compiler <name>, or to nothing.
function(greeting_compiler_package name out)
    set(package "")
    if(name MATCHES "^(.+-linux-[a-z0-9]+)-(gcc|g\\+\\+)$")
        # The table names the package where it is not g++-<triplet>.
        greeting_architecture(triplet ${CMAKE_MATCH_1} row)
        set(package g++-${CMAKE_MATCH_1})
        if(row_compiler)
            set(package ${row_compiler})
        endif()
    elseif(name MATCHES "^(gcc|g\\+\\+)(-[0-9]+)?$")
        set(package g++${CMAKE_MATCH_2})
    elseif(name MATCHES "^clang(\\+\\+)?(-[0-9]+)?$")
        set(package clang${CMAKE_MATCH_2})
    elseif(name MATCHES "^clang-tidy(-[0-9]+)?$")
        set(package ${name})
    endif()
    set(${out} ${package} PARENT_SCOPE)
endfunction()

function(greeting_require_compiler name)
    if(IS_ABSOLUTE "${name}")
        return()
    endif()
    find_program(compiler NAMES ${name} NO_CACHE)
    if(compiler)
        return()
    endif()
    greeting_compiler_package(${name} package)
    if(NOT package)
        set(package "the one that provides it")
    endif()
    message(FATAL_ERROR "The compiler ${name} is not installed. On Debian, install the package "
        "${package}; this release of Debian may not have it (see the README).")
endfunction()

# Run as a script, it lists the packages of the compilers and the
# clang-tidy that the presets name, and of the sanitizers' runtime for a
# clang that a sanitizer preset uses: what the presets need beyond g++.
# CMake resolves each preset's inheritance itself; -N configures nothing.
#   cmake -DPRESETS=CMakePresets.json -P cmake/compilers.cmake
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    get_filename_component(source "${PRESETS}" DIRECTORY)
    execute_process(COMMAND ${CMAKE_COMMAND} --list-presets=configure WORKING_DIRECTORY "${source}"
        OUTPUT_VARIABLE listed COMMAND_ERROR_IS_FATAL ANY)
    string(REGEX MATCHALL "\n  \"[^\"]+\"" names "${listed}")
    set(packages "")
    foreach(name IN LISTS names)
        string(REGEX REPLACE "[\n \"]" "" name "${name}")
        execute_process(COMMAND ${CMAKE_COMMAND} --preset ${name} -N WORKING_DIRECTORY "${source}"
            OUTPUT_VARIABLE values COMMAND_ERROR_IS_FATAL ANY)
        foreach(var CMAKE_CXX_COMPILER CLANG_TIDY GREETING_SANITIZE)
            set(${var} "")
            if(values MATCHES "  ${var}=\"([^\"]*)\"")
                set(${var} "${CMAKE_MATCH_1}")
            endif()
        endforeach()
        foreach(tool IN ITEMS ${CMAKE_CXX_COMPILER} ${CLANG_TIDY})
            greeting_compiler_package(${tool} package)
            list(APPEND packages ${package})
        endforeach()
        if(GREETING_SANITIZE AND CMAKE_CXX_COMPILER MATCHES "^clang\\+\\+(-[0-9]+)?$")
            list(APPEND packages libclang-rt${CMAKE_MATCH_1}-dev)
        endif()
    endforeach()
    list(REMOVE_DUPLICATES packages)
    list(JOIN packages " " packages)
    execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${packages}")
    return()
endif()

# A cross build's compilers, which its toolchain file names only inside
# project(), where a stop is followed by CMake's false word that it found
# no build program.
if(DEFINED GREETING_ARCH)
    greeting_architecture(name "${GREETING_ARCH}" cross)
    if(cross_triplet)
        greeting_require_compiler(${cross_triplet}-gcc)
        greeting_require_compiler(${cross_triplet}-g++)
    endif()
endif()
foreach(lang C CXX)
    if(DEFINED CMAKE_${lang}_COMPILER)
        greeting_require_compiler("${CMAKE_${lang}_COMPILER}")
    endif()
endforeach()
