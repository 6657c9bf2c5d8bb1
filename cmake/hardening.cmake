# The hardening that the project's own code is built with: sets
# hardening_compile_options and hardening_link_options, and, for a compiler
# that the tests and the benchmark run themselves, hardening_command_line:
# the same as one line, with PIE and the fortify level the build adds.
# The stack protections where the architecture's compiler has them: GCC
# warns of those it lacks, or takes them and does nothing.
set(hardening_compile_options "")
if(architecture_stack MATCHES "protector")
    list(APPEND hardening_compile_options -fstack-protector-strong)
endif()
if(architecture_stack MATCHES "clash")
    list(APPEND hardening_compile_options -fstack-clash-protection)
endif()
# Control-flow protection as Debian's flags ask it on each architecture;
# each option is an error on the others.
if(NOT architecture_cflow STREQUAL "-")
    list(APPEND hardening_compile_options ${architecture_cflow})
endif()
# One option each, as Debian's build-log checker reads them.
set(hardening_link_options -Wl,-z,relro -Wl,-z,now -Wl,-z,noexecstack -Wl,--as-needed)

set(hardening_fortify "")
if(optimisation_fortify)
    set(hardening_fortify -D_FORTIFY_SOURCE=${optimisation_fortify})
endif()
string(JOIN " " hardening_command_line -fPIE -pie ${hardening_fortify}
    ${hardening_compile_options} ${hardening_link_options})
