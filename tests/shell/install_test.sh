#!/bin/sh
# What `cmake --install` puts under a prefix, every file and nothing else,
# and that it works from there.
#   install_test.sh CMAKE BUILD EXPECTED_OUTPUT EXPECTED_REPORTS
set -eu
cmake=$1 build=$2 expected=$3 reports=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
"$cmake" --install "$build" --prefix "$prefix" >/dev/null
printf '%s\n' bin/greeting share/doc/greeting/changelog.gz share/doc/greeting/copyright \
    share/man/man1/greeting.1 >"$work/wanted"
(cd "$prefix" && find . -type f | sed 's|^\./||' | LC_ALL=C sort) >"$work/installed"
if ! cmp -s "$work/wanted" "$work/installed"; then
    echo "FAIL: the installed files differ (<: wanted, >: installed):" >&2
    diff "$work/wanted" "$work/installed" | grep '^[<>]' >&2
    exit 1
fi
"$(dirname "$0")/installed_test.sh" "$prefix" "$expected" "$reports"
