# Whether this build's own flags optimise, whatever its type is called: a
# distribution's is None, and its noopt means -O0. Fortify and link-time
# optimisation follow from it. Sets optimised and fortify_level.
include(CheckCXXSourceCompiles)
string(TOUPPER "${CMAKE_BUILD_TYPE}" build_type)
set(build_flags "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${build_type}}")
# Each answer is kept under the compiler and flags it was found with.
string(MD5 flags_id "${CMAKE_CXX_COMPILER} ${build_flags}")
set(CMAKE_REQUIRED_QUIET ON)
# A check compiles with CMAKE_CXX_FLAGS alone; the build type's flags, which
# decide the optimiser, are added here.
set(CMAKE_REQUIRED_FLAGS "${CMAKE_CXX_FLAGS_${build_type}}")
check_cxx_source_compiles("#ifndef __OPTIMIZE__
#error not optimised
#endif
int main() { return 0; }" optimised_${flags_id})
set(optimised ${optimised_${flags_id}})
if(NOT optimised)
    message(STATUS "Not optimised: no fortify, no link-time optimisation")
endif()

# Fortify: the highest level that this compiler and C library take with
# these flags. -Werror, because glibc only warns of level 3 before GCC 12.
# Without the optimiser it silently does nothing, and is left out. A
# packager who passes a level of their own (Debian's build flags do) keeps it.
set(fortify_level "")
if(optimised AND NOT "${CMAKE_C_FLAGS} ${build_flags}" MATCHES "_FORTIFY_SOURCE")
    foreach(level 3 2)
        set(CMAKE_REQUIRED_FLAGS "${CMAKE_CXX_FLAGS_${build_type}} -D_FORTIFY_SOURCE=${level} -Werror")
        check_cxx_source_compiles("#include <cstdio>
int main() { return std::puts(\"\"); }" fortify_${level}_${flags_id})
        if(fortify_${level}_${flags_id})
            set(fortify_level ${level})
            message(STATUS "_FORTIFY_SOURCE=${level}")
            break()
        endif()
    endforeach()
endif()
unset(CMAKE_REQUIRED_FLAGS)

# Link-time optimisation with g++ turns the greeting's copy into plain
# stores, one import fewer at every start. A build without the optimiser is
# for reading and stepping through; and clang 14's ThinLTO saves nothing
# here (measured), while its link plugin leaves the tests' --wrap seam
# unreliable.
if(NOT DEFINED CMAKE_INTERPROCEDURAL_OPTIMIZATION AND optimised
   AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    include(CheckIPOSupported)
    check_ipo_supported(RESULT ipo_supported OUTPUT ipo_output LANGUAGES C CXX)
    if(ipo_supported)
        set(CMAKE_INTERPROCEDURAL_OPTIMIZATION ON)
    else()
        message(STATUS "No link-time optimisation: ${ipo_output}")
    endif()
endif()
