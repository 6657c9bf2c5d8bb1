#!/bin/sh
# CHECK's verdict on a .deb made here of PROGRAM, as a nostrip build makes
# it, or broken one way: its output one byte off what it expects, a file's
# date, its symbol table, a -dbgsym package beside it (deb_test.sh's); a
# synopsis that is a sentence, a directory mode 0775 (lintian.sh's).
#   deb_proof.sh CHECK PROGRAM EXPECTED_OUTPUT CHANGELOG right|output|dates|symbols|dbgsym|synopsis|dirmode
set -eu
check=$1 program=$2 expected=$3 changelog=$4 broken=$5
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# lintian leaves temporary files of its own in TMPDIR: they go with $work.
TMPDIR=$work/tmp
mkdir "$TMPDIR"
export TMPDIR
date=$(sed -n 's/^ -- .*>  //p' "$changelog" | head -n 1)
cp "$expected" "$work/expected"
# deb BROKEN: the .deb, right or broken that way, as $work/BROKEN.deb.
deb() {
    root=$work/$1
    mkdir -p "$root/DEBIAN" "$root/usr/bin"
    printf 'Package: greeting\nVersion: 0\nArchitecture: all\nMaintainer: none <none@example.invalid>\nDescription: proof\n' \
        >"$root/DEBIAN/control"
    [ "$1" != synopsis ] || sed -i 's/^Description: .*/Description: Says hello./' "$root/DEBIAN/control"
    cp "$program" "$root/usr/bin/greeting"
    case $1 in
        output) printf x >>"$work/expected" ;;
        symbols) strip "$root/usr/bin/greeting" ;;
        dbgsym) : >"$work/greeting-dbgsym_0_all.deb" ;;
    esac
    find "$root" -exec touch --no-dereference -d "$date" {} +
    [ "$1" != dates ] || touch -d '2000-01-01 00:00:00' "$root/usr/bin"
    [ "$1" != dirmode ] || chmod 0775 "$root/usr/bin"
    dpkg-deb --root-owner-group -b "$root" "$work/$1.deb" >/dev/null
}
deb "$broken"
mv "$work/$broken.deb" "$work/greeting_0_all.deb"
status=0
case $check in
    # A package this bare has tags of its own: lintian.sh lets through the
    # ones this lintian finds on the right one, so only the broken input's count.
    *lintian.sh)
        deb right
        own=$(lintian -E -I --pedantic "$work/right.deb" 2>/dev/null |
            sed -n 's/^[A-Z]: greeting[^:]*: \([^ ]*\).*/\1/p' | sort -u | paste -sd,)
        "$check" --suppress-tags="$own" "$work/greeting_0_all.deb" || status=$? ;;
    *) "$check" --unstripped "$work/greeting_0_all.deb" "$work/expected" "$changelog" || status=$? ;;
esac
echo "${check##*/}: status $status"
exit "$status"
