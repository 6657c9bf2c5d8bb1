#!/bin/sh
# Whether a program writes what EXPECTED holds and nothing else: run, under
# EMULATOR where one is given, with its standard output on a file and on a
# pipe, each run must end with status 0, EXPECTED's bytes written and
# nothing on standard error. With REPORTS (expected/reports), on /dev/full
# it must end with the status and line there that give the C library's
# reason for ENOSPC.
#   runs_as_expected.sh [--reports REPORTS] EXPECTED [EMULATOR...] PROGRAM
set -eu
reports=
if [ "$1" = --reports ]; then
    reports=$2
    shift 2
fi
expected=$1
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
: >"$work/none"
fail=0
# The last run, held to a status, the bytes of a file on standard output
# and a text on standard error.
judge() { # WHAT STATUS OUT ERR
    if [ "$status" -ne "$2" ] || ! cmp -s "$work/out" "$3" ||
        ! printf '%s' "$4" | cmp -s - "$work/err"; then
        echo "FAIL: $1: status $status (want $2); standard output:" >&2
        od -An -tx1 "$work/out" >&2
        echo "where $3 holds:" >&2
        od -An -tx1 "$3" >&2
        echo "standard error: '$(cat "$work/err")' (want '$4')" >&2
        fail=1
    fi
}

status=0
"$@" >"$work/out" 2>"$work/err" || status=$?
judge "on a file" 0 "$expected" ""
{
    s=0
    "$@" 2>"$work/err" || s=$?
    echo "$s" >"$work/status"
} | cat >"$work/out"
status=$(cat "$work/status")
judge "on a pipe" 0 "$expected" ""

if [ -n "$reports" ]; then
    # perl-base is essential: every Debian system has it.
    reason=$(LC_ALL=C perl -MPOSIX -e 'print strerror(ENOSPC)')
    report=$(awk -v end=": $reason" \
        'length($0) > length(end) && substr($0, length($0) - length(end) + 1) == end' "$reports")
    case $report in
        [0-9]*" "*) ;;
        *)
            echo "FAIL: $reports: no one line that ends in ': $reason'" >&2
            exit 1
            ;;
    esac
    status=0
    "$@" >/dev/full 2>"$work/err" || status=$?
    : >"$work/out"
    judge "on /dev/full" "${report%% *}" "$work/none" "${report#* }
"
fi
exit $fail
