#!/bin/sh
# A tree that is built has nothing left to do: a second build with nothing
# changed would run no command, as ninja's dry run shows.
#   no_work_test.sh NINJA BUILD_DIR
set -u
out=$(cd "$2" && "$1" -n 2>&1)
if [ "$out" != "ninja: no work to do." ]; then
    printf "FAIL: a second build would do work: %s\n%s\n" "$2" "$out"
    exit 1
fi
echo "$out"
