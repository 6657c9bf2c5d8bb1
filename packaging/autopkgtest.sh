#!/bin/sh
# Runs the package's DEP-8 tests (debian/tests/control) on DEB as Debian's
# CI does, installed on this machine (autopkgtest's null runner, as root),
# from a copy of this source tree without ./build and .git.
#   packaging/autopkgtest.sh DEB
set -eu
[ $# -eq 1 ] || { echo "usage: $0 DEB" >&2; exit 2; }
deb=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
src=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tar -C "$src" --exclude=./build --exclude=./.git -cf - . | tar -C "$work" -xf -
autopkgtest "$deb" "$work" -- null
