#!/usr/bin/env bash
# The start-up guard: greeting may need at most LIMIT times the
# instructions of the C reference, which this script builds from EXPECTED
# (bench/measure.sh), and at most CALLS system calls more; and LIMIT may
# be at most MARGIN over greeting's own ratio, as a looser limit would let
# a regression of that size through.
#   startup_guard.sh LIMIT MARGIN CALLS REQUIRED EXPECTED GREETING [SUBJECT]
# REQUIRED is 1 to judge greeting, 0 to measure it only. A SUBJECT is judged
# in its place: a program that the guard must pass or fail, a test each.
#   reference   the C reference itself, which must pass
#   costly      the C reference with a loop that puts it over the limit by
#               2 per cent of the reference's instructions, which must fail
#   chatty      the C reference with two more system calls, which must
#               fail: CALLS may be 1 at most
#   under       greeting against a limit just under its own ratio, which
#               must fail
#   loose       greeting against a limit just over its own ratio plus
#               MARGIN, which must fail
here=$(dirname "$0")
# shellcheck source-path=SCRIPTDIR source=../../bench/measure.sh
. "$here/../../bench/measure.sh"
limit=$1 margin=$2 calls=$3 required=$4 expected=$5 greeting=$6 subject=${7:-greeting}
counting
if [ -z "$limit" ]; then
    echo "startup: no limit for this compiler in bench/CMakeLists.txt" >&2
    exit 77
fi
case $required in
    0 | 1) ;;
    *) echo "startup: REQUIRED is '$required', not 1 or 0" >&2; exit 2 ;;
esac

c_reference "$expected" "$greeting"
ref=$work/c-puts
declare -A ins sys
ins[$ref]=$(instructions "$ref")
sys[$ref]=$(syscalls "$ref")

# The figures are the clean environment's, whatever the caller's holds.
export STARTUP_GUARD_PADDING
STARTUP_GUARD_PADDING=$(printf '%4096s' '')
padded=$(instructions "$ref")
unset STARTUP_GUARD_PADDING
if [ "$padded" != "${ins[$ref]}" ]; then
    echo "FAIL: the C reference costs $padded instructions in a larger environment," \
        "${ins[$ref]} in the caller's own: the measure is not its own" >&2
    exit 1
fi

# One line on NAME's counts against the C reference's, and a status of 0
# when within the limits; with MARGIN, LIMIT itself is judged too.
verdict() { # NAME INSTRUCTIONS SYSTEM_CALLS LIMIT [MARGIN]
    awk -v n="$1" -v g="$2" -v gs="$3" -v l="$4" -v m="${5:-}" -v c="$calls" \
        -v r="${ins[$ref]}" -v rs="${sys[$ref]}" '
        BEGIN {
            bad = 0
            if (g > l * r) { printf "%s: %.3f x the C reference'"'"'s instructions (limit %s)\n", n, g / r, l; bad = 1 }
            if (gs > rs + c) { printf "%s: %d system calls beyond the C reference'"'"'s (limit %d)\n", n, gs - rs, c; bad = 1 }
            if (m != "" && l - g / r > m) {
                printf "%s: %.3f x the C reference'"'"'s instructions, more than %s under the limit %s: the limit is loose;", n, g / r, m, l
                printf " one from %.3f to %.3f holds it\n", g / r, g / r + m
                bad = 1
            }
            if (!bad) printf "%s: within the limits: %.3f x the instructions (limit %s), %+d system calls\n", n, g / r, l, gs - rs
            exit bad
        }'
}
# SOURCE's program, built as the reference is, in $work/NAME.
built() { # NAME SOURCE
    printf '%s' "$2" >"$work/$1.c"
    "$cc" -O2 "${pie[@]}" -o "$work/$1" "$work/$1.c"
    writes "$expected" "$work/$1"
}

case $subject in
    greeting | under | loose)
        g=$(instructions "$work/greeting")
        s=$(syscalls "$work/greeting")
        if [ "$subject" = under ]; then
            limit=$(awk -v g="$g" -v r="${ins[$ref]}" 'BEGIN { printf "%.4f", g / r - 0.001 }')
        elif [ "$subject" = loose ]; then
            limit=$(awk -v g="$g" -v r="${ins[$ref]}" -v m="$margin" 'BEGIN { printf "%.4f", g / r + m + 0.001 }')
        elif [ "$required" = 0 ]; then
            echo "greeting: not judged, as GREETING_STARTUP_GUARD is off:" \
                "$(awk -v g="$g" -v r="${ins[$ref]}" 'BEGIN { printf "%.3f", g / r }') x the instructions"
            exit 0
        fi
        verdict greeting "$g" "$s" "$limit" "$margin"
        ;;
    reference)
        verdict "the C reference" "${ins[$ref]}" "${sys[$ref]}" "$limit"
        ;;
    costly)
        # A loop whose length comes from its argument: measured at two
        # lengths, it is placed over the limit by 2 per cent of the C
        # program's instructions.
        built costly "#include <stdio.h>
#include <stdlib.h>
int main(int argc, char **argv) {
    volatile long n = argc > 1 ? atol(argv[1]) : 0;
    for (volatile long i = 0; i < n; i++) {}
    puts(\"$line\");
    return 0;
}
"
        base=$(instructions "$work/costly" 0)
        more=$(instructions "$work/costly" 10000)
        rounds=$(awk -v r="${ins[$work/c-puts]}" -v l="$limit" -v b="$base" -v m="$more" \
            'BEGIN { printf "%d", ((l + 0.02) * r - b) / ((m - b) / 10000) + 1 }')
        verdict costly "$(instructions "$work/costly" "$rounds")" \
            "$(syscalls "$work/costly" "$rounds")" "$limit"
        ;;
    chatty)
        built chatty "#define _GNU_SOURCE
#include <stdio.h>
#include <sys/syscall.h>
#include <unistd.h>
int main(void) {
    syscall(SYS_getppid);
    syscall(SYS_getppid);
    puts(\"$line\");
    return 0;
}
"
        verdict chatty "$(instructions "$work/chatty")" "$(syscalls "$work/chatty")" "$limit"
        ;;
    *)
        echo "startup: no subject '$subject'" >&2
        exit 2
        ;;
esac
