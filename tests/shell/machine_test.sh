#!/bin/sh
# PROGRAM's ELF header is WANT, the table's for the architecture the build
# was asked for (architectures.cmake's elf column): class and byte order,
# e_machine and, on arm, the float ABI, as 64LE:183. A build for another
# machine, as a cross build without its toolchain file makes for this one,
# fails with "FAIL: machine: ...".
#   machine_test.sh WANT PROGRAM
set -eu
want=$1 program=$2
# COUNT bytes at OFFSET as one unsigned number, in ORDER (little or big).
number() { # OFFSET COUNT ORDER
    od -An -tu"$2" --endian="$3" -j"$1" -N"$2" "$program" | tr -d ' '
}
if [ "$(od -An -c -N4 "$program" | tr -d ' ')" != '177ELF' ]; then
    echo "FAIL: machine: $program is no ELF, where the table says $want"
    exit 1
fi
case $(number 4 1 little)$(number 5 1 little) in
    11) class=32 order=little header=32LE ;;
    12) class=32 order=big header=32BE ;;
    21) class=64 order=little header=64LE ;;
    22) class=64 order=big header=64BE ;;
    *) header=unknown order=little ;;
esac
machine=$(number 18 2 "$order")
header=$header:$machine
# EM_ARM: the float ABI is in e_flags.
if [ "$machine" = 40 ]; then
    flags=$(number "$([ "$class" = 32 ] && echo 36 || echo 48)" 4 "$order")
    if [ $((flags & 0x400)) -ne 0 ]; then
        header=$header:hard
    elif [ $((flags & 0x200)) -ne 0 ]; then
        header=$header:soft
    fi
fi
if [ "$header" != "$want" ]; then
    echo "FAIL: machine: $program's ELF header is $header, where the table says $want"
    exit 1
fi
echo "$program's ELF header is $header, as the table says"
