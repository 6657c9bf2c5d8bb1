#!/bin/sh
# Whether ptrace is refused here, as a sandbox, or a tracer of the caller,
# may refuse it: strace traces PROGRAM, and if ptrace was refused, why is
# written on standard error and the status is 0; otherwise it is 1, and any
# other failure of strace is the caller's to report. The tests that trace
# and the start-up guard both ask this.
#   ptrace_refused.sh STRACE PROGRAM [ARG...]
strace=$1
shift
export LC_ALL=C
if why=$("$strace" -qq -o /dev/null "$@" 2>&1 >/dev/null); then
    exit 1
fi
case $why in
    *ptrace*"Operation not permitted"*)
        echo "ptrace is refused here: $(printf '%s\n' "$why" | head -n 1)" >&2
        exit 0
        ;;
esac
exit 1
