# Every decision of the hardening that the project's own code is built
# with. Sets hardening_compile_options, _compile_definitions (fortify) and
# _link_options; hardening_packager_fortify, true where the build's own
# flags name a fortify level, which stands; hardening_command_line, all of
# it as one command line with PIE, for the compilers that the tests and the
# benchmark run; and hardening_record_switches, this compiler's option to
# record its switches in an object, where the tests read what no macro
# shows.

# The stack protections that the table promises this architecture and
# compiler are asked for (hardening_stack_promised); those the compiler was
# measured to give (hardening_stack_measured) are what the checks hold the
# code (hardening_check, switches_test) and the table (stack_test) to.
include(stack_protections)
stack_protections_promised("${architecture_stack}" "${CMAKE_CXX_COMPILER_ID}"
    "${CMAKE_CXX_COMPILER_VERSION}" hardening_stack_promised)
stack_protections_measure(${CMAKE_CXX_COMPILER} ${PROJECT_BINARY_DIR}/CMakeFiles/stack_protections ""
    hardening_stack_measured)
string(JOIN " " hardening_stack_words ${hardening_stack_measured})
message(STATUS "Stack protections that ${CMAKE_CXX_COMPILER} gives: ${hardening_stack_words}")
set(hardening_compile_options "")
if("protector" IN_LIST hardening_stack_promised)
    list(APPEND hardening_compile_options -fstack-protector-strong)
endif()
if("clash" IN_LIST hardening_stack_promised)
    list(APPEND hardening_compile_options -fstack-clash-protection)
endif()
# Control-flow protection is the project's own choice, the table's (see
# architectures.cmake). Each option is an error elsewhere.
if(NOT architecture_cflow STREQUAL "-")
    list(APPEND hardening_compile_options ${architecture_cflow})
endif()
# One option each, as Debian's build-log checker reads them.
set(hardening_link_options -Wl,-z,relro -Wl,-z,now -Wl,-z,noexecstack)

# Fortify: the highest level that this compiler and C library take with
# these flags. -Werror, because glibc only warns of level 3 before GCC 12.
# Without the optimiser it silently does nothing, and is left out. A
# packager who passes a level of their own (Debian's build flags do) keeps it.
optimisation_compiles(hardening_packager_fortify "#ifndef _FORTIFY_SOURCE
#error no level of its own
#endif
int main() { return 0; }")
set(hardening_compile_definitions "")
if(optimisation_on AND NOT hardening_packager_fortify)
    foreach(hardening_level 3 2)
        optimisation_compiles(hardening_takes "#include <cstdio>
int main() { return std::puts(\"\"); }" COMPILE_DEFINITIONS -D_FORTIFY_SOURCE=${hardening_level} -Werror)
        if(hardening_takes)
            set(hardening_compile_definitions _FORTIFY_SOURCE=${hardening_level})
            message(STATUS "_FORTIFY_SOURCE=${hardening_level}")
            break()
        endif()
    endforeach()
endif()

list(TRANSFORM hardening_compile_definitions PREPEND -D OUTPUT_VARIABLE hardening_definitions)
string(JOIN " " hardening_command_line -fPIE -pie ${hardening_definitions}
    ${hardening_compile_options} ${hardening_link_options})

if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    set(hardening_record_switches -frecord-gcc-switches)
else()
    set(hardening_record_switches -frecord-command-line)
endif()
