#!/usr/bin/env bash
# The whole cost of greeting is the life of its process, so it is measured
# against programs that do the same, or nothing, in C and C++.
#
#   startup.sh EXPECTED GREETING SPAWN_BENCH [ROUNDS]   the table, with wall
#                                    time; HARDENING holds the release flags
#   startup.sh --guard LIMIT REQUIRED EXPECTED GREETING   the guard: it fails a
#                                    program that needs more than LIMIT times
#                                    the C reference's instructions, or a
#                                    second extra system call. It proves
#                                    itself on programs that must fail it
#                                    and one that must pass, then judges
#                                    greeting when REQUIRED is 1
# EXPECTED is the greeting's bytes, which every reference writes. CC and CXX
# build the references (default cc and c++): the build's own compilers, so
# that they are built for greeting's architecture, and as position-independent
# executables, as greeting is, whatever the compiler's default.
set -euo pipefail
# The tools' output is read in English.
export LC_ALL=C

guard=0
if [ "${1:-}" = --guard ]; then
    guard=1
    limit=$2 required=$3
    shift 3
    if [ -z "$limit" ]; then
        echo "startup: no limit for this compiler in bench/CMakeLists.txt" >&2
        exit 77
    fi
    case $required in
        0 | 1) ;;
        *) echo "startup: REQUIRED is '$required', not 1 or 0" >&2; exit 2 ;;
    esac
fi
expected=$1
greeting=$2
spawn_bench=${3:-}
rounds=${4:-2000}

cc=${CC:-cc}
cxx=${CXX:-c++}
for tool in "$cc" valgrind strace; do
    if ! command -v "$tool" >/dev/null; then
        echo "startup: $tool is not installed" >&2
        exit 77
    fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A sandbox, or a tracer of this script, may refuse ptrace: nothing can be
# counted then. Any other failure of strace fails below, saying why.
if ! strace -o /dev/null true 2>"$work/probe" && grep -q 'ptrace.*Operation not permitted' "$work/probe"; then
    echo "startup: ptrace is refused here: $(head -n 1 "$work/probe")" >&2
    exit 77
fi

# The references, a few lines each, write the greeting as expected_output
# holds it: its bytes as C escapes, the last line feed left to puts.
bytes=$(od -An -v -tx1 "$expected" | tr -s ' \n' ' ')
escaped=$(printf '%s' "$bytes" | sed 's/^ //; s/ $//; s/ /\\x/g; s/^/\\x/')
if [ "${escaped: -4}" != '\x0a' ]; then
    echo "startup: $expected does not end in a line feed" >&2
    exit 1
fi
line=${escaped%\\x0a}
printf '#include <stdio.h>\nint main(void) { puts("%s"); return 0; }\n' "$line" >"$work/puts.c"
printf 'int main(void) { return 0; }\n' >"$work/empty.c"
printf '#include <iostream>\nint main() { std::cout << "%s"; }\n' "$escaped" >"$work/iostream.cpp"
pie=(-fPIE -pie)
"$cc" -O2 "${pie[@]}" -o "$work/c-puts" "$work/puts.c"
# Side by side on one file system, so that none pays more to be read.
cp "$greeting" "$work/greeting"
greeting=$work/greeting
programs=("$greeting" "$work/c-puts")
# The reference is only fair if it does the same work.
for p in "$work/c-puts" "$greeting"; do
    if ! "$p" | cmp -s - "$expected"; then
        echo "startup: $p does not write what $expected holds" >&2
        exit 1
    fi
done
if [ $guard = 0 ]; then
    read -r -a hardening <<<"${HARDENING:?HARDENING must hold the release build flags}"
    "$cc" -O2 "${pie[@]}" "${hardening[@]}" -o "$work/c-puts-hardened" "$work/puts.c"
    "$cc" -O2 "${pie[@]}" -o "$work/c-empty" "$work/empty.c"
    "$cxx" -O2 "${pie[@]}" -o "$work/cxx-iostream" "$work/iostream.cpp"
    programs+=("$work/c-puts-hardened" "$work/c-empty" "$work/cxx-iostream")
fi

# A tool that fails says why, rather than leaving a blank figure.
measured() {
    if [ -z "$2" ]; then
        echo "startup: no $1 figure for $3; what the tool said:" >&2
        cat "$work/tool.log" >&2
        exit 1
    fi
    echo "$2"
}
# Each run starts from the same small environment: the loader's work
# depends on it. TMPDIR stays, for the tools' own files.
clean_env=(env -i PATH=/usr/bin:/bin TMPDIR="${TMPDIR:-/tmp}")
instructions() {
    "${clean_env[@]}" valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" \
        >/dev/null 2>"$work/tool.log" || true
    measured instruction "$(sed -n 's/.*refs: *//p' "$work/tool.log" | tr -d ,)" "$1"
}
syscalls() {
    "${clean_env[@]}" strace -f -c -o "$work/strace.out" "$@" >/dev/null 2>"$work/tool.log" ||
        true
    # A 32-bit program on a 64-bit kernel gets a table for each mode: the
    # exec is counted in the first.
    measured "system call" "$(awk '$NF == "total" { n += $4; t = 1 } END { if (t) print n }' \
        "$work/strace.out" 2>/dev/null)" "$1"
}

declare -A ins sys
for p in "${programs[@]}"; do
    ins[$p]=$(instructions "$p")
    sys[$p]=$(syscalls "$p")
done
ref=$work/c-puts

if [ $guard = 1 ]; then
    # One line on a program's counts, and a status of 0 when within the limits.
    verdict() { # NAME INSTRUCTIONS SYSTEM_CALLS [LIMIT]
        awk -v n="$1" -v g="$2" -v gs="$3" -v r="${ins[$ref]}" -v rs="${sys[$ref]}" -v l="${4:-$limit}" '
            BEGIN {
                bad = 0
                if (g > l * r) { printf "%s: %.3f x the C reference'"'"'s instructions (limit %s)\n", n, g / r, l; bad = 1 }
                if (gs > rs + 1) { printf "%s: %d system calls beyond the C reference'"'"'s (limit 1)\n", n, gs - rs; bad = 1 }
                if (!bad) printf "%s: within the limits: %.3f x the instructions, %+d system calls\n", n, g / r, gs - rs
                exit bad
            }'
    }
    bad=0
    expect() { # pass|fail NAME INSTRUCTIONS SYSTEM_CALLS [LIMIT]
        local got=fail
        if verdict "$2" "$3" "$4" "${5:-}"; then got=pass; fi
        if [ "$got" != "$1" ]; then
            echo "FAIL: the guard should $1 $2" >&2
            bad=1
        fi
    }
    # The guard proves itself first. A loop whose length comes from its
    # argument puts a program just over the limit: the guard must fail it,
    # though it would pass it against greeting, were that the reference by
    # mistake. Two system calls more than the reference must fail too.
    printf '#include <stdio.h>\n#include <stdlib.h>\nint main(int argc, char **argv) {\n    volatile long n = argc > 1 ? atol(argv[1]) : 0;\n    for (volatile long i = 0; i < n; i++) {}\n    puts("%s");\n    return 0;\n}\n' "$line" >"$work/costly.c"
    printf '#define _GNU_SOURCE\n#include <stdio.h>\n#include <sys/syscall.h>\n#include <unistd.h>\nint main(void) {\n    syscall(SYS_getppid);\n    syscall(SYS_getppid);\n    puts("%s");\n    return 0;\n}\n' "$line" >"$work/chatty.c"
    "$cc" -O2 "${pie[@]}" -o "$work/costly" "$work/costly.c"
    "$cc" -O2 "${pie[@]}" -o "$work/chatty" "$work/chatty.c"
    base=$(instructions "$work/costly" 0)
    more=$(instructions "$work/costly" 10000)
    rounds=$(awk -v r="${ins[$ref]}" -v l="$limit" -v b="$base" -v m="$more" \
        'BEGIN { printf "%d", ((l + 0.02) * r - b) / ((m - b) / 10000) + 1 }')
    costly=$(instructions "$work/costly" "$rounds")
    costly_sys=$(syscalls "$work/costly" "$rounds")
    chatty=$(instructions "$work/chatty")
    chatty_sys=$(syscalls "$work/chatty")
    expect pass "the C reference itself" "${ins[$ref]}" "${sys[$ref]}"
    expect fail "a program 2 per cent over the limit" "$costly" "$costly_sys"
    expect fail "a program with two more system calls" "$chatty" "$chatty_sys"
    # Judged against a limit just under its own ratio, greeting must fail.
    under=$(awk -v g="${ins[$greeting]}" -v r="${ins[$ref]}" 'BEGIN { printf "%.4f", g / r - 0.001 }')
    expect fail "greeting against a limit of $under, just under its ratio" \
        "${ins[$greeting]}" "${sys[$greeting]}" "$under"
    # The figures are the clean environment's, whatever the caller's holds.
    export STARTUP_GUARD_PADDING
    STARTUP_GUARD_PADDING=$(printf '%4096s' '')
    padded=$(instructions "$ref")
    unset STARTUP_GUARD_PADDING
    if [ "$padded" != "${ins[$ref]}" ]; then
        echo "FAIL: the C reference costs $padded instructions in a larger environment," \
            "${ins[$ref]} in the caller's own: the measure is not its own" >&2
        bad=1
    fi
    if [ "$required" = 1 ]; then
        verdict greeting "${ins[$greeting]}" "${sys[$greeting]}" || bad=1
    else
        echo "greeting: not judged, as GREETING_STARTUP_GUARD is off"
    fi
    exit $bad
fi

declare -A ns rss
while read -r p t k; do
    ns[$p]=$t
    rss[$p]=$k
done < <("$spawn_bench" "$rounds" "${programs[@]}")

echo "Ratios are to c-puts (cc -O2, a PIE). Wall time: median of $rounds spawns each, in a new order each round."
echo
printf '| %-16s | %12s | %6s | %8s | %6s | %9s | %6s | %9s | %6s |\n' program instructions ratio syscalls ratio "peak kB" ratio "wall us" ratio
printf '| %-16s | %12s | %6s | %8s | %6s | %9s | %6s | %9s | %6s |\n' --- ---: ---: ---: ---: ---: ---: ---: ---:
for p in "${programs[@]}"; do
    awk -v n="$(basename "$p")" -v i="${ins[$p]}" -v ri="${ins[$ref]}" -v s="${sys[$p]}" -v rs="${sys[$ref]}" \
        -v m="${rss[$p]}" -v rm="${rss[$ref]}" -v t="${ns[$p]}" -v rt="${ns[$ref]}" 'BEGIN {
        printf "| %-16s | %12d | %6.3f | %8d | %6.3f | %9d | %6.3f | %9.1f | %6.3f |\n",
            n, i, i / ri, s, s / rs, m, m / rm, t / 1000, t / rt }'
done
