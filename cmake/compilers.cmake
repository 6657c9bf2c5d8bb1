# A compiler that a preset, a toolchain file or the command line names by
# name, and that is not installed, stops the configure with the Debian
# package that brings it, rather than with CMake's word that it is not in
# the PATH. Before project(), which would look for it first.
function(greeting_require_compiler name)
    if(IS_ABSOLUTE "${name}")
        return()
    endif()
    find_program(compiler NAMES ${name} NO_CACHE)
    if(compiler)
        return()
    endif()
    if(name MATCHES "^(.+-linux-[a-z0-9]+)-(gcc|g\\+\\+)$")
        set(package g++-${CMAKE_MATCH_1})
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
foreach(lang C CXX)
    if(DEFINED CMAKE_${lang}_COMPILER)
        greeting_require_compiler("${CMAKE_${lang}_COMPILER}")
    endif()
endforeach()
