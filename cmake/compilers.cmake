# A compiler that a preset, a toolchain file or the command line names by
# name, and that is not installed, stops the configure with the Debian
# package that brings it, rather than with CMake's word that it is not in
# the PATH. Before project(), which would look for it first.
include(${CMAKE_CURRENT_LIST_DIR}/architectures.cmake)
function(greeting_require_compiler name)
    if(IS_ABSOLUTE "${name}")
        return()
    endif()
    find_program(compiler NAMES ${name} NO_CACHE)
    if(compiler)
        return()
    endif()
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
    else()
        set(package "the one that provides it")
    endif()
    message(FATAL_ERROR "The compiler ${name} is not installed. On Debian, install the package "
        "${package}; this release of Debian may not have it (see the README).")
endfunction()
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
