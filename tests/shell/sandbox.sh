#!/bin/sh
# Runs COMMAND as a builder's sandbox runs a package's suite: /tmp
# read-only, TMPDIR a fresh directory elsewhere, no pseudo-terminal, the
# tools' messages in another language. Fails where COMMAND fails, or where
# it left anything in TMPDIR. As root, or where user namespaces let a user
# mount.
#   sandbox.sh COMMAND [ARG...]
set -eu
[ $# -ge 1 ] || { echo "usage: $0 COMMAND [ARG...]" >&2; exit 2; }
tmp=$(mktemp -d "${TMPDIR:-/tmp}/greeting-sandbox.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
mkdir "$tmp/tmp"
user=
[ "$(id -u)" = 0 ] || user=--map-root-user
# The directory COMMAND runs in and its TMPDIR stay writable, wherever they
# are: bound after /tmp, which would cover them, and a bind of a read-only
# mount is read-only.
# shellcheck disable=SC2016 # the inner shell's
unshare $user --mount sh -ec 'mount --bind /tmp /tmp; mount -o remount,bind,ro /tmp
    for dir in "$1" "$2"; do mount --bind "$dir" "$dir"; mount -o remount,bind,rw "$dir"; done
    mount -t tmpfs none /dev/pts
    TMPDIR=$2; export TMPDIR
    shift 2
    LC_ALL=es_ES.UTF-8 exec "$@"' sandbox "$PWD" "$tmp/tmp" "$@"
left=$(ls -A "$tmp/tmp")
if [ -n "$left" ]; then
    echo "FAIL: left behind in TMPDIR: $left"
    exit 1
fi
