# Every option of the build, with its help (`cmake -LH`); the file named
# in each acts on it.
option(GREETING_STARTUP_GUARD "Fail the suite when the start-up costs more than its limit (bench/)" OFF)
option(GREETING_SANITIZE "Build with the address and undefined-behaviour sanitizers (sanitizers.cmake)" OFF)
option(GREETING_LINT "Run clang-tidy and cppcheck on every file (lint.cmake)" OFF)
# Read by the toolchain file, at the first configure only.
set(GREETING_ARCH "" CACHE STRING
    "Debian architecture to cross-build for, a row of architectures.cmake; empty: native (cross_toolchain.cmake)")
# Tools found on the PATH, which a cache entry may name instead: CLANG_TIDY
# (lint.cmake), and GREETING_QEMU, a cross build's emulator (target_architecture.cmake).
