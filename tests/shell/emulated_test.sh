#!/bin/sh
# The program as a cross build runs it, through an emulator: the greeting
# on a file with status 0, and the write-error report on /dev/full.
#   emulated_test.sh EXPECTED EMULATOR... PROGRAM
set -eu
expected=$1
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0
status=0
"$@" >"$work/out" 2>"$work/err" || status=$?
if [ $status -ne 0 ] || [ -s "$work/err" ] || ! cmp -s "$work/out" "$expected"; then
    echo "FAIL: status $status, standard output:" >&2
    od -An -tx1 "$work/out" >&2
    echo "standard error:" >&2
    cat "$work/err" >&2
    fail=1
fi
status=0
"$@" >/dev/full 2>"$work/err" || status=$?
if [ $status -ne 2 ] ||
    ! printf 'fatal error: write error: No space left on device\n' | cmp -s - "$work/err"; then
    echo "FAIL: on /dev/full, status $status (want 2), standard error:" >&2
    cat "$work/err" >&2
    fail=1
fi
exit $fail
