#!/bin/sh
# The release binary is a hardened PIE that needs libc.so.6 alone.
set -eu
bin=$1
fail=0
check() {
    if ! readelf -W "$2" "$bin" | grep -Eq "$3"; then
        echo "FAIL: $1" >&2
        fail=1
    fi
}
check "type DYN (PIE)" -h 'Type:[[:space:]]+DYN'
check "GNU_RELRO segment" -l '^[[:space:]]*GNU_RELRO'
check "BIND_NOW" -d '\(FLAGS\).*BIND_NOW'
check "non-executable stack" -l '^[[:space:]]*GNU_STACK([[:space:]]+[^[:space:]]+){5}[[:space:]]+RW[[:space:]]'
needed=$(readelf -d "$bin" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
if [ "$needed" != "libc.so.6" ]; then
    echo "FAIL: NEEDED is not exactly libc.so.6:" $needed >&2
    fail=1
fi
exit $fail
