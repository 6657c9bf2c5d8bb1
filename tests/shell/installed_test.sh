#!/bin/sh
# The program as installed under PREFIX, as its users meet it: the greeting
# on a pipe and on a file, the write-error report on a full device (the
# check every run of it is held to, runs_as_expected.sh), silence
# and status 0 with standard output closed and with its reader gone, and the
# man page where man finds it. The package's autopkgtest runs it on the
# installed package (debian/tests/control), whose testbed has man; the
# build's install_test.sh on `cmake --install`'s tree, where man may be
# missing (man-optional).
#   installed_test.sh PREFIX EXPECTED_OUTPUT EXPECTED_REPORTS [man-optional]
set -eu
prefix=$1 expected=$2 reports=$3 man=${4:-man-required}
bin=$prefix/bin/greeting
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0
# status, standard output and standard error of one run, against what is
# wanted. A run that captures its output writes it to $work/out, which
# starts empty.
want() {
    what=$1 status=$2 out=$3 err=$4
    shift 4
    : >"$work/out"
    got=0
    "$@" 2>"$work/err" || got=$?
    if [ "$got" -ne "$status" ] || ! cmp -s "$work/out" "$out" || ! printf '%s' "$err" | cmp -s - "$work/err"; then
        echo "FAIL: $what: status $got (want $status); standard output:" >&2
        od -An -tx1 "$work/out" >&2
        echo "where $out holds:" >&2
        od -An -tx1 "$out" >&2
        echo "standard error: '$(cat "$work/err")' (want '$err')" >&2
        fail=1
    fi
}
: >"$work/none"
"$(dirname "$0")/runs_as_expected.sh" --reports "$reports" "$expected" "$bin" || fail=1
want "standard output closed" 0 "$work/none" "" sh -c '"$0" >&-' "$bin"
# A named pipe, whose only reader closes before the program writes.
mkfifo "$work/fifo"
want "reader gone" 0 "$work/none" "" sh -c 'exec 3<>"$1" 4>"$1" 3<&-; "$0" >&4' "$bin" "$work/fifo"

# Compressed as Debian compresses it: gzip -9n's bytes, no name, no time.
changelog=$prefix/share/doc/greeting/changelog.gz
if ! gzip -dc "$changelog" | gzip -9n | cmp -s - "$changelog"; then
    echo "FAIL: $changelog is not what gzip -9n makes of it" >&2
    fail=1
fi

if command -v man >/dev/null 2>&1; then
    page=$(MANPATH=$prefix/share/man man -w greeting 2>/dev/null || true)
    case $page in
        "$prefix"/share/man/man1/greeting.1*) ;;
        *) echo "FAIL: man finds '$page', not the page under $prefix/share/man" >&2; fail=1 ;;
    esac
elif [ "$man" = man-optional ]; then
    echo "man is not installed: the man page was not looked up"
else
    echo "FAIL: man is not installed: the man page cannot be looked up" >&2
    fail=1
fi
exit $fail
