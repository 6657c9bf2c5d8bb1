# greeting_flags: the warnings, hardening and lean start-up that the
# project's own targets link; a googletest built here gets none of them.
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
target_compile_definitions(greeting_flags INTERFACE ${hardening_compile_definitions})
# Only the libraries it calls: no libstdc++, whose import the loader would
# pay for at every start.
target_link_options(greeting_flags INTERFACE ${hardening_link_options} -Wl,--as-needed)
if(sanitizers_on)
    target_compile_options(greeting_flags INTERFACE ${sanitizers_options}
        -fno-sanitize-recover=all -fno-omit-frame-pointer)
    target_link_options(greeting_flags INTERFACE ${sanitizers_options})
endif()
# Link-time optimisation compiles again as it links, where CMake's
# COMPILE_WARNING_AS_ERROR does not reach: those warnings are errors too.
if(CMAKE_COMPILE_WARNING_AS_ERROR AND CMAKE_INTERPROCEDURAL_OPTIMIZATION)
    target_link_options(greeting_flags INTERFACE -Werror)
endif()
# Every dynamic symbol costs the loader at every start. The start files' weak
# hooks for profiling and transactional memory are never provided, so they
# need no lookup, where the linker knows the option: binutils 2.40 knows it
# on x86 alone, and elsewhere warns that it ignores it.
# The linker's word is read in English.
set(flags_locale "$ENV{LC_ALL}")
set(ENV{LC_ALL} C)
try_compile(flags_links SOURCE_FROM_CONTENT check.c "int main(void) { return 0; }"
    LINK_OPTIONS -Wl,-z,nodynamic-undefined-weak OUTPUT_VARIABLE flags_link_output NO_CACHE)
set(ENV{LC_ALL} "${flags_locale}")
if(flags_links AND NOT flags_link_output MATCHES "nodynamic-undefined-weak ignored")
    target_link_options(greeting_flags INTERFACE -Wl,-z,nodynamic-undefined-weak)
endif()
