# What differs between the architectures that Debian builds, one row each:
#   Debian's name, its multiarch tuple, the GNU triplet that prefixes its
#   cross compilers, qemu-user's emulator, and its control-flow protection
#   (-: none that Debian asks for).
# Read by the cross toolchain, before any compiler is known, and by the build.
set(greeting_architectures
    "amd64    x86_64-linux-gnu         x86_64-linux-gnu         qemu-x86_64  -fcf-protection=full"
    "arm64    aarch64-linux-gnu        aarch64-linux-gnu        qemu-aarch64 -mbranch-protection=standard"
    "armel    arm-linux-gnueabi        arm-linux-gnueabi        qemu-arm     -"
    "armhf    arm-linux-gnueabihf      arm-linux-gnueabihf      qemu-arm     -"
    "i386     i386-linux-gnu           i686-linux-gnu           qemu-i386    -fcf-protection=full"
    "mips64el mips64el-linux-gnuabi64  mips64el-linux-gnuabi64  qemu-mips64el -"
    "mipsel   mipsel-linux-gnu         mipsel-linux-gnu         qemu-mipsel  -"
    "ppc64el  powerpc64le-linux-gnu    powerpc64le-linux-gnu    qemu-ppc64le -"
    "riscv64  riscv64-linux-gnu        riscv64-linux-gnu        qemu-riscv64 -"
    "s390x    s390x-linux-gnu          s390x-linux-gnu          qemu-s390x   -")

# Sets <prefix>_name, _multiarch, _triplet, _qemu and _cflow from
# the row whose column <column> (name, multiarch, triplet, or cpu: the
# triplet's first part) is <value>; none of them where there is no such row.
function(greeting_architecture column value prefix)
    set(fields name multiarch triplet qemu cflow)
    list(FIND fields ${column} at)
    foreach(row IN LISTS greeting_architectures)
        separate_arguments(row UNIX_COMMAND "${row}")
        list(GET row 2 triplet)
        string(REGEX MATCH "^[^-]+" cpu ${triplet})
        if(at LESS 0)
            set(key ${${column}})
        else()
            list(GET row ${at} key)
        endif()
        if(key STREQUAL value)
            foreach(field IN ZIP_LISTS fields row)
                set(${prefix}_${field_0} "${field_1}" PARENT_SCOPE)
            endforeach()
            return()
        endif()
    endforeach()
endfunction()

# Sets <out_names> and <out_triplets> to those of every architecture but
# amd64: the ones that a cross preset is named for.
function(greeting_cross_architectures out_names out_triplets)
    set(names "")
    set(triplets "")
    foreach(row IN LISTS greeting_architectures)
        separate_arguments(row UNIX_COMMAND "${row}")
        list(GET row 0 name)
        if(NOT name STREQUAL "amd64")
            list(APPEND names ${name})
            list(GET row 2 triplet)
            list(APPEND triplets ${triplet})
        endif()
    endforeach()
    set(${out_names} ${names} PARENT_SCOPE)
    set(${out_triplets} ${triplets} PARENT_SCOPE)
endfunction()

# Run as a script, it lists what the project's other files take from the
# table, for those architectures: PRINT=names; PRINT=triplets, their GNU
# triplets; PRINT=compilers, the packages of their cross compilers that apt
# knows here, as a release may lack some.
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    cmake_policy(VERSION 3.25)
    greeting_cross_architectures(names triplets)
    if(PRINT STREQUAL "names")
        set(words ${names})
    elseif(PRINT STREQUAL "triplets")
        set(words ${triplets})
    elseif(PRINT STREQUAL "compilers")
        set(words "")
        foreach(triplet IN LISTS triplets)
            execute_process(COMMAND apt-cache show --no-all-versions g++-${triplet}
                RESULT_VARIABLE missing OUTPUT_QUIET ERROR_QUIET)
            if(NOT missing)
                list(APPEND words g++-${triplet})
            endif()
        endforeach()
    else()
        message(FATAL_ERROR "usage: cmake -DPRINT=names|triplets|compilers -P ${CMAKE_CURRENT_LIST_FILE}")
    endif()
    list(JOIN words " " words)
    # message() writes to standard error; the list is for a command line.
    execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${words}")
endif()
