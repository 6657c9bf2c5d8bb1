#!/bin/sh
# Checks what only this project asks of a .deb that sbuild built, without
# installing it (lintian, piuparts and autopkgtest check the rest).
#   tests/shell/deb_test.sh DEB EXPECTED_OUTPUT [unstripped]
set -eu
deb=$1 expected=$2 stripped=${3:-stripped}
# Tools' output is read in English.
export LC_ALL=C
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
here=$(dirname "$0")

fail=0
expect() {
    if [ "$2" != "$3" ]; then
        echo "FAIL: $1: got '$2', want '$3'" >&2
        fail=1
    fi
}
expect Package "$(dpkg-deb -f "$deb" Package)" greeting
expect Version "$(dpkg-deb -f "$deb" Version)" \
    "$(dpkg-parsechangelog -l "$here/../../debian/changelog" -S Version)"
expect Architecture "$(dpkg-deb -f "$deb" Architecture)" "$(dpkg-architecture -qDEB_HOST_ARCH)"
case $(dpkg-deb -f "$deb" Depends) in
    "libc6 ("* | libc6 | "libc6,"*) ;;
    *) echo "FAIL: Depends does not name libc6" >&2; fail=1 ;;
esac
modes=$(dpkg-deb -c "$deb" | awk '$1 ~ /^d/ && $1 != "drwxr-xr-x" { print $1, $NF }')
expect "directories not 0755" "$modes" ""

dpkg-deb -x "$deb" "$work/root"
for f in usr/bin/greeting usr/share/man/man1/greeting.1.gz usr/share/doc/greeting/copyright \
    usr/share/doc/greeting/changelog.gz; do
    [ -f "$work/root/$f" ] || { echo "FAIL: $f missing" >&2; fail=1; }
done
gzip -t "$work/root/usr/share/man/man1/greeting.1.gz" || fail=1
symbols=$(readelf -S -W "$work/root/usr/bin/greeting" | grep -c '\.symtab' || true)
if [ "$stripped" = unstripped ]; then
    expect "symbol tables" "$symbols" 1
else
    expect "symbol tables" "$symbols" 0
fi

"$here/runs_as_expected.sh" "$expected" "$work/root/usr/bin/greeting" || fail=1

exit $fail
