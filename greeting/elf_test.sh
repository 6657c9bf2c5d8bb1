#!/bin/sh
# What doc/hardening.md says the binary as shipped promises, read off its
# ELF. Where ARCH's toolchain places the GOT under RELRO (GOT_RELRO yes), it
# must be there; where it cannot (no), the test says so.
#   elf_test.sh READELF BINARY ARCH GOT_RELRO
set -eu
readelf=$1 bin=$2 arch=$3 got_relro=$4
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
if [ "$needed" != "libc.so.6 " ]; then
    echo "FAIL: NEEDED is '$needed', want libc.so.6 alone" >&2
    fail=1
fi

# Every GOT section (.got, and .got.plt where there is one) inside the RELRO
# segment, its start and size read from the program headers.
relro=$("$readelf" -lW "$bin" | awk '$1 == "GNU_RELRO" { print $3, $6 }')
outside=$("$readelf" -SW "$bin" | sed 's/^.*\] *//' |
    awk -v relro="$relro" '
        function hex(s,   n, i) {
            n = 0
            sub(/^0x/, "", s)
            for (i = 1; i <= length(s); i++) n = n * 16 + index("0123456789abcdef", substr(s, i, 1)) - 1
            return n
        }
        BEGIN { split(relro, r, " "); lo = hex(r[1]); hi = lo + hex(r[2]) }
        $1 ~ /^\.got/ { a = hex($3); if (a < lo || a + hex($5) > hi) printf "%s ", $1 }')
if [ "$got_relro" = yes ] && [ -n "$outside" ]; then
    echo "FAIL: $outside outside the RELRO segment" >&2
    fail=1
elif [ "$got_relro" = no ] && [ -z "$outside" ]; then
    echo "FAIL: the GOT is under RELRO on $arch: cmake/architectures.cmake should say so" >&2
    fail=1
elif [ "$got_relro" = no ]; then
    echo "$arch: $outside outside RELRO, as Debian 12's binutils place it there for any program"
fi
exit $fail
