# shellcheck shell=bash
# What the table (bench/startup.sh) and the guard (tests/shell/startup_guard.sh)
# both measure with, sourced by each: a work folder, the C reference made
# from the greeting's bytes, and the counts of one run, with the tools they
# need. CC builds the references: the build's own C compiler, so that they
# are built for greeting's architecture, as position-independent
# executables, as greeting is, whatever the compiler's default.
set -euo pipefail
# The tools' output is read in English.
export LC_ALL=C
cc=${CC:-cc}
if ! command -v "$cc" >/dev/null; then
    echo "startup: $cc is not installed" >&2
    exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
measure_here=$(dirname "${BASH_SOURCE[0]}")

# What the counts need, called before any: the tools, and ptrace, which a
# sandbox or a tracer of this script may refuse. Any other failure of
# strace fails below, saying why.
counting() {
    local tool why
    for tool in valgrind strace; do
        if ! command -v "$tool" >/dev/null; then
            echo "startup: $tool is not installed" >&2
            exit 77
        fi
    done
    if why=$("$measure_here/../tests/shell/ptrace_refused.sh" strace true 2>&1); then
        echo "startup: $why" >&2
        exit 77
    fi
}

pie=(-fPIE -pie)
# The greeting as EXPECTED holds it, as C escapes: $escaped all of it,
# $line without the last line feed, which puts adds.
greeting_escaped() { # EXPECTED
    local bytes
    bytes=$(od -An -v -tx1 "$1" | tr -s ' \n' ' ')
    escaped=$(printf '%s' "$bytes" | sed 's/^ //; s/ $//; s/ /\\x/g; s/^/\\x/')
    if [ "${escaped: -4}" != '\x0a' ]; then
        echo "startup: $1 does not end in a line feed" >&2
        exit 1
    fi
    line=${escaped%\\x0a}
}
# The reference, c-puts: puts of the greeting in C, cc -O2, in $work.
# Copied beside it, so that none pays more to be read, greeting is
# $work/greeting. Both must write what EXPECTED holds, as the reference is
# only fair if it does the same work.
c_reference() { # EXPECTED GREETING
    greeting_escaped "$1"
    printf '#include <stdio.h>\nint main(void) { puts("%s"); return 0; }\n' "$line" >"$work/puts.c"
    "$cc" -O2 "${pie[@]}" -o "$work/c-puts" "$work/puts.c"
    cp "$2" "$work/greeting"
    writes "$1" "$work/c-puts" "$work/greeting"
}
writes() { # EXPECTED PROGRAM...
    local expected=$1 p
    shift
    for p in "$@"; do
        if ! "$(dirname "${BASH_SOURCE[0]}")/../tests/shell/runs_as_expected.sh" "$expected" "$p"; then
            echo "startup: $p does not write what $expected holds" >&2
            exit 1
        fi
    done
}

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
