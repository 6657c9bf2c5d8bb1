# Whether this build's own flags optimise, whatever its type is called: a
# distribution's is None, and its noopt means -O0. Link-time optimisation
# follows from it, and so does fortify (hardening.cmake). Sets
# optimisation_on, and optimisation_compiles() for the checks of the
# modules below.

# Each check compiles with this build type's flags, as the build's own
# files do, and runs at every configure, so that an edit of it takes
# effect at once.
set(CMAKE_TRY_COMPILE_CONFIGURATION ${CMAKE_BUILD_TYPE})
function(optimisation_compiles out source)
    try_compile(compiles SOURCE_FROM_CONTENT check.cpp "${source}" NO_CACHE ${ARGN})
    set(${out} ${compiles} PARENT_SCOPE)
endfunction()

optimisation_compiles(optimisation_on "#ifndef __OPTIMIZE__
#error not optimised
#endif
int main() { return 0; }")
if(NOT optimisation_on)
    message(STATUS "Not optimised: no fortify, no link-time optimisation")
endif()

# Link-time optimisation with g++ turns the greeting's copy into plain
# stores, one import fewer at every start. None without the optimiser: that
# build is for reading and stepping through. None with clang, whose ThinLTO
# keeps the copy's __memcpy_chk import, and so saves nothing here.
if(NOT DEFINED CMAKE_INTERPROCEDURAL_OPTIMIZATION AND optimisation_on
   AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    include(CheckIPOSupported)
    check_ipo_supported(RESULT optimisation_ipo OUTPUT optimisation_ipo_output LANGUAGES C CXX)
    if(optimisation_ipo)
        set(CMAKE_INTERPROCEDURAL_OPTIMIZATION ON)
    else()
        message(STATUS "No link-time optimisation: ${optimisation_ipo_output}")
    endif()
endif()
