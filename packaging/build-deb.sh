#!/bin/sh
# Builds the Debian binary packages from the tree this script sits in, a git
# checkout or an unpacked tarball, as a distribution would: in a clean copy
# whose debian/ is packaging/debian, with dpkg-buildpackage -us -uc -b. It
# prints the build log and leaves greeting_<version>_<arch>.deb, and its
# -dbgsym package where one is made, in OUTDIR. DEB_BUILD_OPTIONS (noopt,
# nocheck, nostrip, parallel=N), DEB_BUILD_PROFILES and
# DEB_BUILD_MAINT_OPTIONS reach the build as they are.
#   packaging/build-deb.sh OUTDIR
set -eu
if [ $# -ne 1 ]; then
    echo "usage: $0 OUTDIR" >&2
    exit 2
fi
src=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$1"
out=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

version=$(dpkg-parsechangelog -l "$src/packaging/debian/changelog" -S Version)
arch=$(dpkg-architecture -qDEB_HOST_ARCH)
copy=$work/greeting-$version
mkdir "$copy"
# The source as it stands, without build trees or version control.
tar -C "$src" --exclude=./build --exclude=./.git --exclude=./debian -cf - . | tar -C "$copy" -xf -
cp -R "$copy/packaging/debian" "$copy/debian"
(cd "$copy" && dpkg-buildpackage -us -uc -b) 2>&1

cp "$work/greeting_${version}_${arch}.deb" "$out/"
for dbgsym in "$work"/greeting-dbgsym_"${version}"_"${arch}".*deb; do
    if [ -f "$dbgsym" ]; then
        cp "$dbgsym" "$out/"
    fi
done
