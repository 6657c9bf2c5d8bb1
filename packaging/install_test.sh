#!/bin/sh
# What `cmake --install` puts under a prefix, and that it runs from there.
set -eu
cmake=$1 build=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
"$cmake" --install "$build" --prefix "$prefix" >/dev/null
fail=0
for f in bin/greeting share/man/man1/greeting.1 share/doc/greeting/copyright; do
    [ -f "$prefix/$f" ] || { echo "FAIL: $f not installed" >&2; fail=1; }
done
[ "$("$prefix/bin/greeting" | wc -c)" -eq 14 ] || { echo "FAIL: installed greeting" >&2; fail=1; }
exit $fail
