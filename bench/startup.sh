#!/usr/bin/env bash
# The whole cost of greeting is the life of its process, so it is measured
# against programs that do the same, or nothing, in C and C++: a table of
# one run, with wall time, written to TABLE and shown. The guard that holds
# the limits is tests/shell/startup_guard.sh.
#   startup.sh EXPECTED GREETING SPAWN_BENCH TABLE [ROUNDS]
# EXPECTED is the greeting's bytes, which every reference that writes
# writes; HARDENING holds the release build's flags, for the hardened
# reference, and RECORD the compiler's option that records its switches;
# SWITCHES the stack protections it must have been compiled with; CC and
# CXX build the references (default cc and c++); GUARD holds the guard's
# limit, margin and system calls, which the table states.
# The check of the hardened reference, alone, must pass it, and fail one
# built with a promise (-fstack-protector-strong, -fstack-clash-protection,
# -Wl,-z,relro or -Wl,-z,now) undone by its opposite after the line, with
# "FAIL: FLAG:":
#   startup.sh --check EXPECTED GREETING
#   startup.sh --undone FLAG EXPECTED GREETING
here=$(dirname "$0")
# shellcheck source-path=SCRIPTDIR source=measure.sh
. "$here/measure.sh"
how='' undone=''
case $1 in
    --check) how=$1 && shift ;;
    --undone) how=$1 undone=$2 && shift 2 ;;
esac
expected=$1 greeting=$2 spawn_bench=${3:-} table=${4:-} rounds=${5:-2000}
cxx=${CXX:-c++}

c_reference "$expected" "$greeting"
ref=$work/c-puts
greeting=$work/greeting
read -r -a hardening <<<"${HARDENING:?HARDENING must hold the release build flags}"
# The hardened reference is built as greeting is, and shown to be: RECORD
# makes its compiler record the switches it was given, among which the
# switches test finds the stack protections in SWITCHES, those greeting is
# built with, and its ELF binds every import at start under RELRO.
case $undone in
    '') undo= ;;
    -fstack-protector-strong) undo=-fno-stack-protector ;;
    -fstack-clash-protection) undo=-fno-stack-clash-protection ;;
    -Wl,-z,relro) undo=-Wl,-z,norelro ;;
    -Wl,-z,now) undo=-Wl,-z,lazy ;;
    *) echo "startup: no promise '$undone' to undo" >&2; exit 2 ;;
esac
"$cc" -O2 "${pie[@]}" "${hardening[@]}" ${undo:+"$undo"} \
    "${RECORD:?RECORD makes the compiler record its switches}" \
    -o "$work/c-puts-hardened" "$work/puts.c"
hardened=0
read -r -a switches <<<"${SWITCHES-}"
"$here/../tests/shell/switches_test.sh" readelf "$work/c-puts-hardened" "${switches[@]}" || hardened=1
if ! readelf -l "$work/c-puts-hardened" | grep -q 'GNU_RELRO'; then
    echo "FAIL: -Wl,-z,relro: c-puts-hardened has no RELRO segment"
    hardened=1
fi
if ! readelf -d "$work/c-puts-hardened" | grep -q 'BIND_NOW'; then
    echo "FAIL: -Wl,-z,now: c-puts-hardened does not bind its imports at start"
    hardened=1
fi
if [ "$how" = --undone ]; then
    echo "startup: built with $undo after the release build's flags, c-puts-hardened must fail '$undone'"
    exit 1
fi
if ((hardened)); then
    echo "startup: c-puts-hardened is not hardened as greeting is" >&2
    exit 1
fi
if [ "$how" = --check ]; then
    echo "c-puts-hardened is hardened as greeting is"
    exit 0
fi

counting
printf 'int main(void) { return 0; }\n' >"$work/empty.c"
printf '#include <iostream>\nint main() { std::cout << "%s"; }\n' "$escaped" >"$work/iostream.cpp"
"$cc" -O2 "${pie[@]}" -o "$work/c-empty" "$work/empty.c"
"$cxx" -O2 "${pie[@]}" -o "$work/cxx-iostream" "$work/iostream.cpp"
writes "$expected" "$work/c-puts-hardened" "$work/cxx-iostream"
programs=("$greeting" "$ref" "$work/c-puts-hardened" "$work/c-empty" "$work/cxx-iostream")

# The symbols a program binds at start: each that a dynamic relocation
# names, one a line.
binds() {
    readelf -rW "$1" | awk '$1 ~ /^[0-9a-f]+$/ && NF >= 5 { print $5 }' | sort -u
}
# The system calls of a run, each with its count, one "NAME COUNT" a line;
# a 32-bit program on a 64-bit kernel gets a table for each mode.
calls() {
    "${clean_env[@]}" strace -f -c -o "$work/calls.out" "$1" >/dev/null 2>&1 || true
    awk '$1 ~ /^[0-9.]+$/ && $NF != "total" { n[$NF] += $4 } END { for (c in n) print c, n[c] }' \
        "$work/calls.out" | sort
}

declare -A ins sys imp
for p in "${programs[@]}"; do
    ins[$p]=$(instructions "$p")
    sys[$p]=$(syscalls "$p")
    imp[$p]=$(binds "$p" | wc -l)
done

declare -A ns rss
while read -r p t k; do
    ns[$p]=$t
    rss[$p]=$k
done < <("$spawn_bench" "$rounds" "${programs[@]}")

# One side of a difference of two sorted lists, as words: FILE's lines
# that OTHER lacks.
only_in() { # FILE OTHER
    comm -23 "$1" "$2" | tr '\n' ' ' | sed 's/ $//'
}
binds "$greeting" >"$work/greeting.binds"
binds "$ref" >"$work/c-puts.binds"
calls "$greeting" >"$work/greeting.calls"
calls "$ref" >"$work/c-puts.calls"
# The calls that differ, with the count of each in greeting over c-puts'.
call_differences() {
    join -a 1 -a 2 -e 0 -o 0,1.2,2.2 "$work/greeting.calls" "$work/c-puts.calls" |
        awk '$2 != $3 { printf "%s%s %+d", sep, $1, $2 - $3; sep = ", " }'
}
read -r limit margin allowed <<<"${GUARD:-}"

{
    echo "# One run of the start-up benchmark"
    echo
    echo "Measured on $(date -u +%F) on $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)" \
        "($(nproc) CPUs), $(. /etc/os-release && echo "$PRETTY_NAME"), with $("$cc" --version | head -n 1)," \
        "$(getconf GNU_LIBC_VERSION 2>/dev/null || echo 'an unknown C library'), $(valgrind --version)" \
        "and strace $(strace -V | sed -n '1s/.* //p'). Ratios are to c-puts (cc -O2, a PIE). Wall time: median of" \
        "$rounds spawns each, in a new order each round."
    echo
    printf '| %-16s | %7s | %12s | %6s | %8s | %6s | %9s | %6s | %9s | %6s |\n' program imports instructions ratio syscalls ratio "peak kB" ratio "wall us" ratio
    printf '| %-16s | %7s | %12s | %6s | %8s | %6s | %9s | %6s | %9s | %6s |\n' --- ---: ---: ---: ---: ---: ---: ---: ---: ---:
    for p in "${programs[@]}"; do
        awk -v n="$(basename "$p")" -v b="${imp[$p]}" -v i="${ins[$p]}" -v ri="${ins[$ref]}" \
            -v s="${sys[$p]}" -v rs="${sys[$ref]}" -v m="${rss[$p]}" -v rm="${rss[$ref]}" \
            -v t="${ns[$p]}" -v rt="${ns[$ref]}" 'BEGIN {
            printf "| %-16s | %7d | %12d | %6.3f | %8d | %6.3f | %9d | %6.3f | %9.1f | %6.3f |\n",
                n, b, i, i / ri, s, s / rs, m, m / rm, t / 1000, t / rt }'
    done
    echo
    echo "- Symbols greeting binds at start that c-puts does not ($(comm -23 "$work/greeting.binds" "$work/c-puts.binds" | wc -l)):" \
        "$(only_in "$work/greeting.binds" "$work/c-puts.binds");" \
        "and c-puts binds that greeting does not ($(comm -13 "$work/greeting.binds" "$work/c-puts.binds" | wc -l)):" \
        "$(only_in "$work/c-puts.binds" "$work/greeting.binds")."
    echo "- System calls that greeting makes more or less often than c-puts: $(call_differences)."
    if [ -n "$limit" ]; then
        awk -v g="${ins[$greeting]}" -v r="${ins[$ref]}" -v l="$limit" -v m="$margin" -v c="$allowed" 'BEGIN {
            printf "- The guard of this build (bench/CMakeLists.txt): greeting at most %s times c-puts'"'"'", l
            printf " instructions, and at most %s under that (here %.3f); at most %d system call%s more.\n",
                m, g / r, c, c == 1 ? "" : "s" }'
    fi
} >"${table:?TABLE names the file the table goes to}"
cat "$table"
