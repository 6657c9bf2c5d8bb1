# The hardening that the project's own code is built with: sets
# hardening_compile_options and hardening_link_options, named so that the
# benchmark builds its hardened reference with the same, and elf_test's
# broken programs with all but one.
set(hardening_compile_options -fstack-protector-strong -fstack-clash-protection)
# Control-flow protection as Debian's flags ask it on each architecture;
# each option is an error on the others.
if(NOT architecture_cflow STREQUAL "-")
    list(APPEND hardening_compile_options ${architecture_cflow})
endif()
# One option each, as Debian's build-log checker reads them.
set(hardening_link_options -Wl,-z,relro -Wl,-z,now -Wl,-z,noexecstack -Wl,--as-needed)
