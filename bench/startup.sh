#!/usr/bin/env bash
# The whole cost of greeting is the life of its process, so it is measured
# against programs that do the same, or nothing, in C and C++: a table, with
# wall time. The guard that holds the limits is tests/shell/startup_guard.sh.
#   startup.sh EXPECTED GREETING SPAWN_BENCH [ROUNDS]
# EXPECTED is the greeting's bytes, which every reference that writes
# writes; HARDENING holds the release build's flags, for the hardened
# reference, and RECORD the compiler's option that records its switches;
# CC and CXX build the references (default cc and c++).
here=$(dirname "$0")
# shellcheck source-path=SCRIPTDIR source=measure.sh
. "$here/measure.sh"
expected=$1 greeting=$2 spawn_bench=$3 rounds=${4:-2000}
cxx=${CXX:-c++}

c_reference "$expected" "$greeting"
ref=$work/c-puts
greeting=$work/greeting
read -r -a hardening <<<"${HARDENING:?HARDENING must hold the release build flags}"
# The hardened reference is built as greeting is, and shown to be: RECORD
# makes its compiler record the switches it was given, among which the
# switches test finds the protections that doc/hardening.md promises, and
# its ELF binds every import at start under RELRO. HARDENING is the line
# under test, so the protections are named here.
"$cc" -O2 "${pie[@]}" "${hardening[@]}" "${RECORD:?RECORD makes the compiler record its switches}" \
    -o "$work/c-puts-hardened" "$work/puts.c"
if ! "$here/../tests/shell/switches_test.sh" readelf "$work/c-puts-hardened" \
    -fstack-protector-strong -fstack-clash-protection >&2; then
    echo "startup: c-puts-hardened is not hardened" >&2
    exit 1
fi
if ! readelf -d "$work/c-puts-hardened" | grep -q 'BIND_NOW' ||
    ! readelf -l "$work/c-puts-hardened" | grep -q 'GNU_RELRO'; then
    echo "startup: c-puts-hardened is not linked with RELRO and BIND_NOW" >&2
    exit 1
fi
printf 'int main(void) { return 0; }\n' >"$work/empty.c"
printf '#include <iostream>\nint main() { std::cout << "%s"; }\n' "$escaped" >"$work/iostream.cpp"
"$cc" -O2 "${pie[@]}" -o "$work/c-empty" "$work/empty.c"
"$cxx" -O2 "${pie[@]}" -o "$work/cxx-iostream" "$work/iostream.cpp"
writes "$expected" "$work/c-puts-hardened" "$work/cxx-iostream"
programs=("$greeting" "$ref" "$work/c-puts-hardened" "$work/c-empty" "$work/cxx-iostream")

declare -A ins sys
for p in "${programs[@]}"; do
    ins[$p]=$(instructions "$p")
    sys[$p]=$(syscalls "$p")
done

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
