#!/bin/sh
# deb_test.sh's verdict on a .deb made here of PROGRAM, as a nostrip build
# makes it, or broken one way: its output one byte off what it expects, a
# file's date, its symbol table, a -dbgsym package beside it.
#   deb_proof.sh DEB_TEST PROGRAM EXPECTED_OUTPUT CHANGELOG right|output|dates|symbols|dbgsym
set -eu
deb_test=$1 program=$2 expected=$3 changelog=$4 broken=$5
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
root=$work/root
mkdir -p "$root/DEBIAN" "$root/usr/bin"
printf 'Package: greeting\nVersion: 0\nArchitecture: all\nMaintainer: none <none@example.invalid>\nDescription: proof\n' \
    >"$root/DEBIAN/control"
cp "$program" "$root/usr/bin/greeting"
cp "$expected" "$work/expected"
case $broken in
    output) printf x >>"$work/expected" ;;
    symbols) strip "$root/usr/bin/greeting" ;;
    dbgsym) : >"$work/greeting-dbgsym_0_all.deb" ;;
esac
date=$(sed -n 's/^ -- .*>  //p' "$changelog" | head -n 1)
find "$root" -exec touch --no-dereference -d "$date" {} +
[ "$broken" != dates ] || touch -d '2000-01-01 00:00:00' "$root/usr/bin"
dpkg-deb --root-owner-group -b "$root" "$work/greeting_0_all.deb" >/dev/null
status=0
"$deb_test" --unstripped "$work/greeting_0_all.deb" "$work/expected" "$changelog" || status=$?
echo "deb_test.sh: status $status"
exit "$status"
