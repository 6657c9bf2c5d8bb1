# What differs between the architectures that Debian builds, one row each:
#   - Debian's name, its multiarch tuple, and the GNU triplet that prefixes
#     its cross compilers;
#   - its programs' ELF header: class and byte order, e_machine (elf.h's
#     EM_ number) and, on arm, the float ABI of e_flags (machine_test);
#   - the package of its cross compiler (-: g++-<triplet>);
#   - qemu-user's emulator (-: none runs it);
#   - the control-flow protection the project asks for there (-: none),
#     its own choice: Debian 12's dpkg-buildflags asks for none;
#   - the stack protections its compiler gives, of protector
#     (-fstack-protector-strong) and clash (-fstack-clash-protection), -
#     for neither; NAME>=gccN holds from GCC N on. GCC 12 warns that alpha
#     and hppa have no protector, and that hppa, whose stack grows upwards,
#     has no clash protection; it takes clash on m68k, riscv64 and sh4 and
#     emits no probe. stack_test holds the column to what the compiler
#     does;
#   - where it is built, one letter for each of Debian 12, 13 and unstable:
#     R, a release architecture there; P, a port (Debian's ports archive, of
#     unstable); C, not Debian's there, but its cross compiler is in the
#     archive and the project builds it there; -, not built there.
#     release_test holds R and P to each release's Release file that apt
#     holds where the suite runs.
# Read by the cross toolchain, before any compiler is known, and by the build.
set(greeting_architectures
    "amd64    x86_64-linux-gnu        x86_64-linux-gnu        64LE:62      -                       qemu-x86_64      -fcf-protection=full         protector,clash        RRR"
    "arm64    aarch64-linux-gnu       aarch64-linux-gnu       64LE:183     -                       qemu-aarch64     -mbranch-protection=standard protector,clash        RRR"
    "armel    arm-linux-gnueabi       arm-linux-gnueabi       32LE:40:soft -                       qemu-arm         -                            protector,clash        RR-"
    "armhf    arm-linux-gnueabihf     arm-linux-gnueabihf     32LE:40:hard -                       qemu-arm         -                            protector,clash        RRR"
    "i386     i386-linux-gnu          i686-linux-gnu          32LE:3       -                       qemu-i386        -fcf-protection=full         protector,clash        RRR"
    "mips64el mips64el-linux-gnuabi64 mips64el-linux-gnuabi64 64LE:8       -                       qemu-mips64el    -                            protector,clash        R--"
    "mipsel   mipsel-linux-gnu        mipsel-linux-gnu        32LE:8       -                       qemu-mipsel      -                            protector,clash        R--"
    "ppc64el  powerpc64le-linux-gnu   powerpc64le-linux-gnu   64LE:21      -                       qemu-ppc64le     -                            protector,clash        RRR"
    "riscv64  riscv64-linux-gnu       riscv64-linux-gnu       64LE:243     -                       qemu-riscv64     -                            protector,clash>=gcc15 CRR"
    "s390x    s390x-linux-gnu         s390x-linux-gnu         64BE:22      -                       qemu-s390x       -                            protector,clash        RRR"
    "loong64  loongarch64-linux-gnu   loongarch64-linux-gnu   64LE:258     -                       qemu-loongarch64 -                            protector,clash        -CR"
    "alpha    alpha-linux-gnu         alpha-linux-gnu         64LE:36902   -                       qemu-alpha       -                            clash                  --P"
    "hppa     hppa-linux-gnu          hppa-linux-gnu          32BE:15      -                       qemu-hppa        -                            -                      --P"
    "m68k     m68k-linux-gnu          m68k-linux-gnu          32BE:4       -                       qemu-m68k        -                            protector              --P"
    "powerpc  powerpc-linux-gnu       powerpc-linux-gnu       32BE:20      -                       qemu-ppc         -                            protector,clash        --P"
    "ppc64    powerpc64-linux-gnu     powerpc64-linux-gnu     64BE:21      -                       qemu-ppc64       -                            protector,clash        --P"
    "sh4      sh4-linux-gnu           sh4-linux-gnu           32LE:42      -                       qemu-sh4         -                            protector              --P"
    "sparc64  sparc64-linux-gnu       sparc64-linux-gnu       64BE:43      -                       qemu-sparc64     -                            protector,clash        --P"
    "x32      x86_64-linux-gnux32     x86_64-linux-gnux32     32LE:62      g++-x86-64-linux-gnux32 -                -fcf-protection=full         protector,clash        --P")
# The releases of the last column, in its order, by their code names.
set(greeting_releases bookworm trixie sid)

# Sets <prefix>_name, _multiarch, _triplet, _elf, _compiler (the package,
# always named), _qemu, _cflow, _stack and _built (the letters) from the
# row whose column <column> (name, multiarch, triplet, or cpu: the
# triplet's first part) is <value>; none of them where there is no such
# row.
function(greeting_architecture column value prefix)
    set(fields name multiarch triplet elf compiler qemu cflow stack built)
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
            list(GET row 4 compiler)
            if(compiler STREQUAL "-")
                list(REMOVE_AT row 4)
                list(INSERT row 4 g++-${triplet})
            endif()
            foreach(field IN ZIP_LISTS fields row)
                set(${prefix}_${field_0} "${field_1}" PARENT_SCOPE)
            endforeach()
            return()
        endif()
    endforeach()
endfunction()

# Sets <out> to the letter of <built> (a row's last column) for <release>, a
# code name of greeting_releases.
function(greeting_built_in built release out)
    list(FIND greeting_releases "${release}" at)
    if(at LESS 0)
        message(FATAL_ERROR "'${release}' is not one of the releases: ${greeting_releases}")
    endif()
    string(SUBSTRING "${built}" ${at} 1 letter)
    set(${out} ${letter} PARENT_SCOPE)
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
# table, for those architectures (with RELEASE, a code name, those built
# there alone, and with KIND, one or more of the letters, those built there
# so): PRINT=names; PRINT=triplets, their GNU triplets; PRINT=emulators,
# their emulators (- for none); PRINT=compilers, the packages of their
# cross compilers: with RELEASE, as the table says; without, those that apt
# knows here, as a release may lack some. PRINT=releases lists the code
# names of the releases.
if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    cmake_policy(VERSION 3.25)
    greeting_cross_architectures(names triplets)
    set(words "")
    if(PRINT STREQUAL "releases")
        set(words ${greeting_releases})
        set(names "")
    endif()
    foreach(name IN LISTS names)
        greeting_architecture(name ${name} row)
        if(DEFINED RELEASE)
            greeting_built_in(${row_built} "${RELEASE}" letter)
            if(letter STREQUAL "-" OR (DEFINED KIND AND NOT KIND MATCHES "${letter}"))
                continue()
            endif()
        endif()
        if(PRINT STREQUAL "names")
            list(APPEND words ${name})
        elseif(PRINT STREQUAL "triplets")
            list(APPEND words ${row_triplet})
        elseif(PRINT STREQUAL "emulators")
            list(APPEND words ${row_qemu})
        elseif(PRINT STREQUAL "compilers" AND DEFINED RELEASE)
            list(APPEND words ${row_compiler})
        elseif(PRINT STREQUAL "compilers")
            # apt reads a name it does not know as a pattern, and shows what
            # matches that: the package is known here if it is the one shown.
            execute_process(COMMAND apt-cache show --no-all-versions ${row_compiler}
                OUTPUT_VARIABLE shown ERROR_QUIET)
            string(REGEX REPLACE "[.+]" "[\\0]" exactly "${row_compiler}")
            if(shown MATCHES "(^|\n)Package: ${exactly}\n")
                list(APPEND words ${row_compiler})
            endif()
        else()
            list(JOIN greeting_releases "|" releases)
            message(FATAL_ERROR "usage: cmake -DPRINT=names|triplets|emulators|compilers|releases "
                "[-DRELEASE=${releases} [-DKIND=RPC]] -P ${CMAKE_CURRENT_LIST_FILE}")
        endif()
    endforeach()
    list(JOIN words " " words)
    # message() writes to standard error; the list is for a command line.
    execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${words}")
endif()
