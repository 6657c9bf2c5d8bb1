#!/bin/sh
# The hardening that the README claims for the binary as shipped: a PIE with
# full RELRO, a stack that is not executable, no text relocations, and
# exactly the libraries NEEDED names (libc.so.6 alone, on x86).
#   elf_test.sh READELF BINARY "NEEDED..."
set -eu
readelf=$1 bin=$2 want=$3
# readelf's labels are translated; they are read in English.
export LC_ALL=C
fail=0
check() {
    if ! "$readelf" -W "$2" "$bin" | grep -Eq "$3"; then
        echo "FAIL: $1" >&2
        fail=1
    fi
}
check "type DYN" -h 'Type:[[:space:]]+DYN'
check "flagged PIE" -d '\(FLAGS_1\).*PIE'
check "GNU_RELRO segment" -l '^[[:space:]]*GNU_RELRO'
check "BIND_NOW" -d '\(FLAGS\).*BIND_NOW'
check "non-executable stack" -l '^[[:space:]]*GNU_STACK([[:space:]]+[^[:space:]]+){5}[[:space:]]+RW[[:space:]]'
if "$readelf" -W -d "$bin" | grep -q '(TEXTREL)'; then
    echo "FAIL: text relocations" >&2
    fail=1
fi
needed=$("$readelf" -d "$bin" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | tr '\n' ' ')
if [ "$needed" != "$want " ]; then
    echo "FAIL: NEEDED is '$needed', want exactly '$want'" >&2
    fail=1
fi
exit $fail
