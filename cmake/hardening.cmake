# greeting_flags: the warnings, hardening and lean start-up that the
# project's own targets link; a googletest built here gets none of them.
# GREETING_SANITIZE adds the address and undefined-behaviour sanitizers.

# Named, so that the benchmark builds its hardened reference with the same.
set(hardening_compile_options -fstack-protector-strong -fstack-clash-protection)
# Control-flow protection as Debian's flags ask it on each architecture;
# each option is an error on the others.
if(NOT arch_cflow STREQUAL "-")
    list(APPEND hardening_compile_options ${arch_cflow})
endif()
# One option each, as Debian's build-log checker reads them.
set(hardening_link_options -Wl,-z,relro -Wl,-z,now -Wl,-z,noexecstack -Wl,--as-needed)

add_library(greeting_flags INTERFACE)
target_compile_options(greeting_flags INTERFACE
    -Wall -Wextra -Wpedantic -Wconversion -Wsign-conversion -Wshadow
    ${hardening_compile_options}
    # Builds in different directories give the same bytes.
    -ffile-prefix-map=${PROJECT_SOURCE_DIR}/=
    -ffile-prefix-map=${PROJECT_BINARY_DIR}/=
    # Calls go through the GOT, without PLT stubs.
    -fno-plt
    # valgrind 3.19 cannot read clang 14's default DWARF 5; this changes only
    # the version of whatever debug information is asked for.
    $<$<COMPILE_LANG_AND_ID:C,Clang>:-fdebug-default-version=4>
    $<$<COMPILE_LANG_AND_ID:CXX,Clang>:-fdebug-default-version=4>)
if(optimisation_fortify)
    target_compile_definitions(greeting_flags INTERFACE _FORTIFY_SOURCE=${optimisation_fortify})
endif()
target_link_options(greeting_flags INTERFACE ${hardening_link_options})
# Link-time optimisation compiles again as it links, where CMake's
# COMPILE_WARNING_AS_ERROR does not reach: those warnings are errors too.
if(CMAKE_COMPILE_WARNING_AS_ERROR AND CMAKE_INTERPROCEDURAL_OPTIMIZATION)
    target_link_options(greeting_flags INTERFACE -Werror)
endif()
# Every dynamic symbol costs the loader at every start. The start files' weak
# hooks for profiling and transactional memory are never provided, so they
# need no lookup. binutils 2.40 knows the option on x86 only, and elsewhere
# says it ignores it.
if(arch_name MATCHES "^(amd64|i386)$")
    target_link_options(greeting_flags INTERFACE -Wl,-z,nodynamic-undefined-weak)
endif()

# Sanitizer builds link their runtime into every binary; the checks of the
# shipped binary and its package do not apply to them.
option(GREETING_SANITIZE "Build with the address and undefined-behaviour sanitizers" OFF)
if(GREETING_SANITIZE)
    set(sanitizers -fsanitize=address,undefined)
    target_compile_options(greeting_flags INTERFACE ${sanitizers} -fno-sanitize-recover=all
        -fno-omit-frame-pointer)
    target_link_options(greeting_flags INTERFACE ${sanitizers})
    set(sanitized 1)
else()
    set(sanitized 0)
endif()
