#!/bin/sh
# Builds the Debian binary packages from the tree this script sits in, a git
# checkout or an unpacked tarball, as a distribution would: in a clean copy
# of it, with dpkg-buildpackage -us -uc -b (and -a ARCH for another
# architecture), which is what it takes at the top of the tree too. It prints the build log and leaves
# greeting_<version>_<arch>.deb, and its -dbgsym package where one is made,
# in OUTDIR. DEB_BUILD_OPTIONS (noopt, nocheck, nostrip, parallel=N),
# DEB_BUILD_PROFILES and DEB_BUILD_MAINT_OPTIONS reach the build as they are.
#   packaging/build-deb.sh [-a ARCH] OUTDIR
set -eu
usage() {
    echo "usage: $0 [-a ARCH] OUTDIR" >&2
    exit 2
}
host=
if [ "${1:-}" = -a ]; then
    [ $# -ge 2 ] || usage
    host=$2
    shift 2
fi
[ $# -eq 1 ] || usage
src=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$1"
out=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

version=$(dpkg-parsechangelog -l "$src/debian/changelog" -S Version)
arch=${host:-$(dpkg-architecture -qDEB_HOST_ARCH)}
copy=$work/greeting-$version
mkdir "$copy"
# The source as it stands, without build trees, version control or what
# a build at the top of the tree leaves in debian/.
tar -C "$src" --exclude=./build --exclude=./.git --exclude='./obj-*' --exclude=./debian/.debhelper \
    --exclude=./debian/greeting --exclude=./debian/greeting-dbgsym --exclude=./debian/files \
    --exclude='./debian/*.substvars' --exclude=./debian/debhelper-build-stamp -cf - . | tar -C "$copy" -xf -
(cd "$copy" && dpkg-buildpackage -us -uc -b ${host:+-a"$host"}) 2>&1

cp "$work/greeting_${version}_${arch}.deb" "$out/"
for dbgsym in "$work"/greeting-dbgsym_"${version}"_"${arch}".*deb; do
    if [ -f "$dbgsym" ]; then
        cp "$dbgsym" "$out/"
    fi
done
