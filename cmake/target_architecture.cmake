# The architecture this build is for, found from its compiler's multiarch
# tuple, and how the programs it builds run here: natively, through
# qemu-user, or not at all. Sets architecture_name, _multiarch, _triplet,
# _elf, _compiler, _qemu, _cflow, _stack and _built (see
# architectures.cmake); architecture_runs_here; and architecture_not_run,
# why the build's programs do not run here where an emulator should run
# them.
include(${PROJECT_SOURCE_DIR}/architectures.cmake)
greeting_architecture(multiarch "${CMAKE_LIBRARY_ARCHITECTURE}" architecture)
if(NOT architecture_name)
    # Built elsewhere, with no multiarch tuple: the row of its processor.
    greeting_architecture(cpu "${CMAKE_SYSTEM_PROCESSOR}" architecture)
endif()
if(NOT architecture_name)
    # The ELF is held to what most architectures promise.
    set(architecture_name ${CMAKE_SYSTEM_PROCESSOR})
    set(architecture_cflow -)
    set(architecture_stack protector,clash)
    message(STATUS "Architecture: ${architecture_name}, not one of Debian's: no control-flow protection")
else()
    message(STATUS "Architecture: ${architecture_name}")
endif()

# A cross build's programs run here as they are where this kernel runs them
# (an x86-64 one runs i386's): a plain C program started directly exits 0,
# and binfmt_misc does not hand it to qemu-user.
set(architecture_runs_here 1)
if(CMAKE_CROSSCOMPILING)
    set(architecture_probe ${PROJECT_BINARY_DIR}/CMakeFiles/runs_here)
    try_compile(architecture_probe_built SOURCE_FROM_CONTENT runs_here.c "int main(void) { return 0; }\n"
        COPY_FILE ${architecture_probe} NO_CACHE)
    execute_process(COMMAND ${architecture_probe} RESULT_VARIABLE architecture_probe_exit
        OUTPUT_QUIET ERROR_QUIET)
    set(architecture_binfmt /proc/sys/fs/binfmt_misc/${architecture_qemu})
    if(EXISTS ${architecture_binfmt})
        file(STRINGS ${architecture_binfmt} architecture_binfmt_state LIMIT_COUNT 1)
    endif()
    if(NOT architecture_probe_exit STREQUAL "0" OR architecture_binfmt_state STREQUAL "enabled")
        set(architecture_runs_here 0)
    endif()
endif()
set(architecture_not_run "")

# A cross build that names no emulator (Debian's, through debhelper) gets
# qemu-user's where it is installed. The emulated program loads one C
# library, the one beside its loader: the cross toolchain's where that is
# installed, as the host's ld.so.cache would otherwise hand it the multiarch
# one (libc6:ARCH) of another version; else the multiarch loader and libc.
# The C library's soname differs (libc.so.6.1 on alpha).
if(NOT architecture_runs_here AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
    set(architecture_sysroot /usr/${architecture_triplet})
    file(GLOB architecture_sysroot_libc ${architecture_sysroot}/lib/libc.so.[0-9]*)
    if(NOT architecture_qemu STREQUAL "-")
        find_program(GREETING_QEMU ${architecture_qemu})
    endif()
    if(architecture_qemu STREQUAL "-")
        message(STATUS "No qemu-user emulator runs ${architecture_name} code, nor does this "
            "kernel: the tests that run it are left out")
    elseif(NOT GREETING_QEMU)
        string(JOIN "" architecture_not_run "No ${architecture_qemu} (Debian: qemu-user): the "
            "tests that run ${architecture_name} code are left out")
        message(STATUS "${architecture_not_run}")
    elseif(architecture_sysroot_libc)
        set(CMAKE_CROSSCOMPILING_EMULATOR ${GREETING_QEMU} -L ${architecture_sysroot}
            -E LD_LIBRARY_PATH=${architecture_sysroot}/lib)
    else()
        set(CMAKE_CROSSCOMPILING_EMULATOR ${GREETING_QEMU})
    endif()
endif()

# A toolchain whose every program crashes under the emulator (Debian 12's
# sh4, -no-pie ones too) leaves nothing to test there, as does a wrong
# emulator: said, and left out.
if(CMAKE_CROSSCOMPILING_EMULATOR)
    try_run(architecture_emulated_exit architecture_emulated_built SOURCE_FROM_CONTENT runs.c "int main(void) { return 0; }\n"
        NO_CACHE)
    if(architecture_emulated_built AND NOT architecture_emulated_exit STREQUAL "0")
        list(GET CMAKE_CROSSCOMPILING_EMULATOR 0 architecture_emulator)
        string(JOIN "" architecture_not_run "A program that this toolchain builds for "
            "${architecture_name} does not run under ${architecture_emulator} (${architecture_emulated_exit}): "
            "the tests that run ${architecture_name} code are left out")
        message(STATUS "${architecture_not_run}")
        set(CMAKE_CROSSCOMPILING_EMULATOR "")
    endif()
endif()
