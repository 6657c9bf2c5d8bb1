#!/bin/sh
# The man page and the package's description quote the greeting; they must
# quote what the program writes, as expected_output holds it: its first
# line, and (in the man page) its bytes in hexadecimal.
#   quotes_test.sh EXPECTED_OUTPUT MAN_PAGE CONTROL
set -eu
expected=$1 man=$2 control=$3
export LC_ALL=C
line=$(head -n 1 "$expected")
hex=$(od -An -tx1 "$expected" | tr -s ' \n' ' ' | sed 's/^ //; s/ $//' | tr a-f A-F)
fail=0
has() {
    if ! grep -qF -- "$2" "$1"; then
        echo "FAIL: $1 does not quote '$2', from $expected" >&2
        fail=1
    fi
}
has "$man" "\"$line\""
has "$man" "$hex"
has "$control" "'$line'"
exit $fail
