#!/bin/sh
# Packs the build tree, then checks the .deb as a user would see it, without
# installing it on this machine.
set -eu
cpack=$1 build=$2 version=$3 expected=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Packed under a tight umask, which must not reach the package.
(umask 077 && "$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1) ||
    { cat "$work/cpack.log"; exit 1; }
deb=$work/greeting_${version}_amd64.deb
[ -f "$deb" ] || { echo "FAIL: no $deb" >&2; ls "$work" >&2; exit 1; }

fail=0
expect() {
    if [ "$2" != "$3" ]; then
        echo "FAIL: $1: got '$2', want '$3'" >&2
        fail=1
    fi
}
expect Package "$(dpkg-deb -f "$deb" Package)" greeting
expect Version "$(dpkg-deb -f "$deb" Version)" "$version"
case $(dpkg-deb -f "$deb" Depends) in
    libc6*) ;;
    *) echo "FAIL: Depends does not name libc6" >&2; fail=1 ;;
esac

modes=$(dpkg-deb -c "$deb" | awk '$1 ~ /^d/ && $1 != "drwxr-xr-x" { print $1, $NF }')
expect "directories not 0755" "$modes" ""
modes=$(ar tv "$deb" | awk '$1 != "rw-r--r--" { print $1, $NF }')
expect "package members not 0644" "$modes" ""

dpkg-deb -x "$deb" "$work/root"
for f in usr/bin/greeting usr/share/man/man1/greeting.1.gz usr/share/doc/greeting/copyright; do
    [ -f "$work/root/$f" ] || { echo "FAIL: $f missing" >&2; fail=1; }
done
gzip -t "$work/root/usr/share/man/man1/greeting.1.gz" || fail=1

expect output "$("$work/root/usr/bin/greeting" | od -An -tx1 | tr -s ' \n' ' ')" \
    "$(od -An -tx1 "$expected" | tr -s ' \n' ' ')"

if command -v lintian >/dev/null 2>&1; then
    # Not a tag, not even a pedantic one or an experimental one.
    if ! tags=$(lintian -I -E --pedantic "$deb" 2>"$work/lintian.err"); then
        cat "$work/lintian.err" >&2
        fail=1
    fi
    expect "lintian tags" "$tags" ""
else
    echo "lintian is not installed: its check was not run"
fi
exit $fail
