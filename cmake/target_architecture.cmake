# The architecture this build is for, found from its compiler's multiarch
# tuple, and how the programs it builds run here: natively, through
# qemu-user, or not at all. Sets architecture_name, _multiarch, _triplet,
# _compiler, _qemu, _cflow, _stack and _built (see architectures.cmake), and
# architecture_runs_here.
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
# A build asked for an architecture (a cross preset) is for that one, or
# its toolchain file was lost.
if(GREETING_ARCH AND NOT GREETING_ARCH STREQUAL architecture_name)
    message(FATAL_ERROR "GREETING_ARCH asks for ${GREETING_ARCH}, and ${CMAKE_CXX_COMPILER} "
        "builds for ${architecture_name}: a cross build needs cmake/cross_toolchain.cmake")
endif()

# An x86-64 kernel runs i386 programs as they are.
if(NOT CMAKE_CROSSCOMPILING OR (architecture_name STREQUAL "i386" AND CMAKE_HOST_SYSTEM_PROCESSOR STREQUAL "x86_64"))
    set(architecture_runs_here 1)
else()
    set(architecture_runs_here 0)
endif()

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
        message(STATUS "No ${architecture_qemu} (Debian: qemu-user): the tests that run "
            "${architecture_name} code are left out")
    elseif(architecture_sysroot_libc)
        set(CMAKE_CROSSCOMPILING_EMULATOR ${GREETING_QEMU} -L ${architecture_sysroot}
            -E LD_LIBRARY_PATH=${architecture_sysroot}/lib)
    else()
        set(CMAKE_CROSSCOMPILING_EMULATOR ${GREETING_QEMU})
    endif()
endif()

# A toolchain whose every program crashes under the emulator (Debian 12's
# sh4, -no-pie ones too) leaves nothing to test there: said, and left out.
if(CMAKE_CROSSCOMPILING_EMULATOR)
    try_run(architecture_emulated_exit architecture_emulated_built SOURCE_FROM_CONTENT runs.c "int main(void) { return 0; }\n"
        NO_CACHE)
    if(architecture_emulated_built AND NOT architecture_emulated_exit STREQUAL "0")
        message(STATUS "A ${architecture_name} program that this toolchain builds does not run "
            "under ${architecture_qemu} (${architecture_emulated_exit}): the tests that run "
            "${architecture_name} code are left out")
        set(CMAKE_CROSSCOMPILING_EMULATOR "")
    endif()
endif()
