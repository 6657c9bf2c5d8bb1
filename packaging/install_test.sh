#!/bin/sh
# What `cmake --install` puts under a prefix, and that it runs from there.
set -eu
cmake=$1 build=$2 expected=$3 docs=$4
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
"$cmake" --install "$build" --prefix "$prefix" >/dev/null
fail=0
files="bin/greeting share/man/man1/greeting.1"
if [ "$docs" = 1 ]; then
    files="$files share/doc/greeting/copyright"
fi
for f in $files; do
    [ -f "$prefix/$f" ] || { echo "FAIL: $f not installed" >&2; fail=1; }
done
"$prefix/bin/greeting" >"$prefix/out" || { echo "FAIL: installed greeting: status $?" >&2; fail=1; }
if ! cmp -s "$prefix/out" "$expected"; then
    echo "FAIL: installed greeting wrote:" >&2
    od -An -tx1 "$prefix/out" >&2
    echo "where $expected holds:" >&2
    od -An -tx1 "$expected" >&2
    fail=1
fi
exit $fail
