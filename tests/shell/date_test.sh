#!/bin/sh
# The man page is dated as its source is: the day of the changelog's newest
# entry, or of SOURCE_DATE_EPOCH where the builder sets it, year, month and
# day in that order.
#   date_test.sh CHANGELOG MAN_PAGE
set -eu
changelog=$1 man=$2
export LC_ALL=C
if [ -n "${SOURCE_DATE_EPOCH:-}" ]; then
    want=$(date -u -d "@$SOURCE_DATE_EPOCH" +%Y-%m-%d)
else
    want=$(date -u -d "$(sed -n 's/^ -- .*>  //p' "$changelog" | head -n 1)" +%Y-%m-%d)
fi
got=$(sed -n '1s/^\.TH [^ ]* [^ ]* \([^ ]*\) .*/\1/p' "$man")
if [ "$got" != "$want" ]; then
    echo "FAIL: $man is dated '$got', its source $want"
    exit 1
fi
echo "dated $got"
