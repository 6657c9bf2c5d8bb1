#!/bin/sh
# Runs COMMAND where ptrace is refused, as under a builder's tracer: strace
# follows it and each of its children, and a process traced already cannot
# be traced again. Where ptrace is refused already, COMMAND runs as it is.
# Fails, without running COMMAND, where a child could still be traced.
#   ptrace_refusing.sh COMMAND [ARG...]
# STRACE names strace (default: strace).
set -eu
[ $# -ge 1 ] || { echo "usage: $0 COMMAND [ARG...]" >&2; exit 2; }
refused=$(dirname "$0")/ptrace_refused.sh
strace=${STRACE:-strace}
if "$refused" "$strace" true 2>/dev/null; then
    exec "$@"
fi
# Following every child is what refuses them ptrace; no call is traced,
# and the filter stops none, so the suite runs at its own speed.
# shellcheck disable=SC2016 # the inner shell's
exec "$strace" -f --seccomp-bpf -e trace=none -o /dev/null sh -c 'if ! "$1" "$2" true 2>/dev/null; then
        echo "FAIL: under strace -f, a child can still be traced" >&2
        exit 1
    fi
    shift 2
    exec "$@"' ptrace_refusing "$refused" "$strace" "$@"
