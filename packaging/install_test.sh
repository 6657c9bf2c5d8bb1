#!/bin/sh
# What `cmake --install` puts under a prefix, and that it works from there.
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
"$(dirname "$0")/installed_test.sh" "$prefix" "$expected" || fail=1
exit $fail
