#!/bin/sh
# A cross build runs its tests natively where this kernel runs its programs
# as they are (an x86-64 one runs i386's), and through the emulator only
# where it does not: PROGRAM, started directly, writes EXPECTED where
# RUNS_HERE, the build's verdict, is 1, and fails to start where it is 0. A
# start that binfmt_misc hands to EMULATOR (a qemu-user name) is no native
# one. A wrong verdict fails with "FAIL: runs-here: ...".
#   runs_here_test.sh RUNS_HERE EMULATOR EXPECTED PROGRAM
set -eu
runs_here=$1 emulator=$2 expected=$3 program=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if head -n 1 "/proc/sys/fs/binfmt_misc/$emulator" 2>/dev/null | grep -qx enabled; then
    native="binfmt_misc hands its programs to $emulator"
elif "$program" >"$work/out" 2>"$work/err" && cmp -s "$work/out" "$expected"; then
    native=
else
    native="started directly, it does not write the greeting: $(head -n 1 "$work/err")"
fi
if [ "$runs_here" = 1 ] && [ -n "$native" ]; then
    echo "FAIL: runs-here: the build runs its tests natively, but $native"
    exit 1
fi
if [ "$runs_here" = 0 ] && [ -z "$native" ]; then
    echo "FAIL: runs-here: this kernel runs $program as it is, but the build runs its tests through the emulator, or not at all"
    exit 1
fi
echo "${native:-this kernel runs $program as it is}: the build's verdict, $runs_here, stands"
