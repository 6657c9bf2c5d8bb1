#!/bin/sh
# What only this project asks of a .deb that sbuild built (lintian, piuparts
# and autopkgtest check the rest): the packaged program's output, run under
# EMULATOR where given; every file dated from the newest changelog entry,
# whatever the clock said at the build; and with --unstripped (nostrip),
# the symbol table kept and no -dbgsym package beside it.
#   tests/shell/deb_test.sh [--unstripped] [--emulator EMULATOR] DEB EXPECTED_OUTPUT CHANGELOG
set -eu
unstripped=0 emulator=
while [ $# -gt 3 ]; do
    case $1 in
        --unstripped) unstripped=1; shift ;;
        --emulator) emulator=$2; shift 2 ;;
        *) break ;;
    esac
done
[ $# -eq 3 ] || { echo "usage: $0 [--unstripped] [--emulator EMULATOR] DEB EXPECTED_OUTPUT CHANGELOG" >&2; exit 2; }
deb=$1 expected=$2 changelog=$3
# Tools' output is read in English.
export LC_ALL=C
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail=0
failed() {
    echo "FAIL: $*" >&2
    fail=1
}
dpkg-deb -x "$deb" "$work/root"
# shellcheck disable=SC2086 # the emulator's words
"$(dirname "$0")/runs_as_expected.sh" "$expected" $emulator "$work/root/usr/bin/greeting" ||
    failed "output: the packaged program's is not $expected"

# The trailer of the newest entry: " -- NAME <MAIL>  DATE".
date=$(sed -n 's/^ -- .*>  //p' "$changelog" | head -n 1)
want=$(TZ=UTC date -d "$date" '+%F %T')
dates=$(dpkg-deb --fsys-tarfile "$deb" | TZ=UTC tar -t --full-time -v | awk '{ print $4, $5 }' | sort -u)
[ "$dates" = "$want" ] || failed "dates: $(echo "$dates" | paste -sd,), not $want"

if [ "$unstripped" = 1 ]; then
    readelf -S -W "$work/root/usr/bin/greeting" | grep -q '\.symtab' || failed "symbols: no symbol table"
    for dbgsym in "$(dirname "$deb")"/*-dbgsym_*; do
        [ ! -e "$dbgsym" ] || failed "dbgsym: $dbgsym"
    done
fi
exit $fail
