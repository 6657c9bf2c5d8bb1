# Cross-builds for GREETING_ARCH, a Debian architecture name, with Debian's
# cross compilers (<triplet>-g++), e.g. -DGREETING_ARCH=armhf; the presets
# name one each.
include(${CMAKE_CURRENT_LIST_DIR}/../architectures.cmake)
greeting_architecture(name "${GREETING_ARCH}" cross)
if(NOT cross_triplet)
    message(FATAL_ERROR "cmake/cross_toolchain.cmake: GREETING_ARCH is '${GREETING_ARCH}', not one of the "
        "architectures in architectures.cmake")
endif()
# try_compile reads this file again, in a project of its own.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES GREETING_ARCH)
string(REGEX MATCH "^[^-]+" cpu ${cross_triplet})

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${cpu})
set(CMAKE_C_COMPILER ${cross_triplet}-gcc)
set(CMAKE_CXX_COMPILER ${cross_triplet}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${cross_triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
