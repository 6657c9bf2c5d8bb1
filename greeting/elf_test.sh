#!/bin/sh
# What doc/hardening.md says the binary as shipped promises, read off its
# ELF. What depends on the toolchain rather than on the program (where the
# GOT lies, the start files' feature markings, a PLT left despite -fno-plt)
# is read off REFERENCE, a plain C program linked as greeting is, and
# greeting is held to at least that. The checks prove themselves first:
# they pass the reference, and fail each of four programs built from its
# SOURCE by CC with FLAGS but for one flag, naming the promise it breaks.
#   CC=... FLAGS=... elf_test.sh READELF BINARY REFERENCE SOURCE
set -eu
readelf=$1 bin=$2 reference=$3 source=$4
cc=${CC:?CC names the C compiler} hardened=${FLAGS:?FLAGS holds the flags greeting is built with}
# readelf's labels are translated; they are read in English.
export LC_ALL=C
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The GOT's sections that lie outside the RELRO segment, on one line.
got_outside() {
    relro=$("$readelf" -lW "$1" | awk '$1 == "GNU_RELRO" { print $3, $6 }')
    "$readelf" -SW "$1" | sed 's/^.*\] *//' |
        awk -v relro="$relro" '
            function hex(s,   n, i) {
                n = 0
                sub(/^0x/, "", s)
                for (i = 1; i <= length(s); i++) n = n * 16 + index("0123456789abcdef", substr(s, i, 1)) - 1
                return n
            }
            BEGIN { split(relro, r, " "); lo = hex(r[1]); hi = lo + hex(r[2]) }
            $1 ~ /^\.got/ { a = hex($3); if (relro == "" || a < lo || a + hex($5) > hi) printf "%s ", $1 }'
}
# The property note's features (IBT, SHSTK, BTI, PAC...), one a line.
features() {
    "$readelf" -nW "$1" | sed -n 's/^.*feature: *//p' | tr ',' '\n' | sed 's/^ *//' | sort -u
}
plts() {
    "$readelf" -SW "$1" | sed 's/^.*\] *//' | awk '$1 ~ /^\.plt/ { print $1 }' | sort -u
}
features "$reference" >"$work/ref-features"
plts "$reference" >"$work/ref-plts"
ref_outside=$(got_outside "$reference")
textrel() {
    "$readelf" -W -d "$1" | grep -q '(TEXTREL)'
}
ref_textrel=
if textrel "$reference"; then
    ref_textrel=1
fi
needed() {
    "$readelf" -d "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | tr '\n' ' '
}
# The C library's own soname here (libc.so.6.1 on alpha), as the reference
# links it; none if the reference needs more, which the checks fail.
ref_needed=$(needed "$reference")
libc=$(printf '%s\n' "$ref_needed" | grep -Ex 'libc\.so\.[0-9.]+ ' || true)

# Every promise, for one program: a FAIL line for each it breaks, and a
# status of 1 if there is any.
checks() {
    bin=$1
    fail=0
    check() {
        if ! "$readelf" -W "$2" "$bin" | grep -Eq "$3"; then
            echo "FAIL: $1"
            fail=1
        fi
    }
    check "type DYN" -h 'Type:[[:space:]]+DYN'
    check "flagged PIE" -d '\(FLAGS_1\).*PIE'
    check "GNU_RELRO segment" -l '^[[:space:]]*GNU_RELRO'
    check "BIND_NOW" -d '\(FLAGS\).*BIND_NOW'
    check "non-executable stack" -l '^[[:space:]]*GNU_STACK([[:space:]]+[^[:space:]]+){5}[[:space:]]+RW[[:space:]]'
    if textrel "$bin" && [ -z "$ref_textrel" ]; then
        echo "FAIL: text relocations, where a C program has none here"
        fail=1
    fi
    needed=$(needed "$bin")
    if [ -z "$libc" ] || [ "$needed" != "$libc" ]; then
        echo "FAIL: NEEDED is '$needed', want the C library alone${libc:+ (${libc% })}"
        fail=1
    fi
    outside=$(got_outside "$bin")
    if [ -n "$outside" ] && [ -z "$ref_outside" ]; then
        echo "FAIL: ${outside}outside the RELRO segment, where a C program has it here"
        fail=1
    fi
    lost=$(features "$bin" | comm -23 "$work/ref-features" - | tr '\n' ' ')
    if [ -n "$lost" ]; then
        echo "FAIL: not marked ${lost}as a C program is here"
        fail=1
    fi
    extra=$(plts "$bin" | comm -13 "$work/ref-plts" - | tr '\n' ' ')
    if [ -n "$extra" ]; then
        echo "FAIL: ${extra}where a C program has none here"
        fail=1
    fi
    return $fail
}

fail=0
if ! out=$(checks "$reference"); then
    echo "FAIL: the reference $reference breaks a promise:" >&2
    echo "$out" >&2
    fail=1
fi
# PROMISE FROM TO: the checks must fail SOURCE built with FLAGS, FROM
# replaced by TO, for PROMISE.
proves() {
    flags=$(printf ' %s ' "$hardened" | sed "s/ $2 / $3 /")
    # shellcheck disable=SC2086 # the flags are words
    if ! "$cc" -O2 $flags -o "$work/broken" "$source" 2>"$work/cc.log"; then
        echo "FAIL: $cc could not build a program without '$2':" >&2
        cat "$work/cc.log" >&2
        fail=1
    elif out=$(checks "$work/broken"); then
        echo "FAIL: the checks pass a program built with '$3' for '$2', which breaks '$1'" >&2
        fail=1
    elif ! printf '%s\n' "$out" | grep -qxF "FAIL: $1"; then
        echo "FAIL: the checks fail a program built with '$3' for '$2', but not for '$1':" >&2
        echo "$out" >&2
        fail=1
    fi
}
proves "flagged PIE" "-fPIE -pie" "-fno-pie -no-pie"
proves "BIND_NOW" "-Wl,-z,now" "-Wl,-z,lazy"
proves "non-executable stack" "-Wl,-z,noexecstack" "-Wl,-z,execstack"
proves "GNU_RELRO segment" "-Wl,-z,relro" "-Wl,-z,norelro"
if ! out=$(checks "$bin"); then
    echo "$out" >&2
    fail=1
fi
# What the toolchain gives any program here, said once.
if [ -n "$ref_outside" ]; then
    echo "this toolchain places ${ref_outside}outside RELRO for any program"
fi
if [ -n "$ref_textrel" ]; then
    echo "this toolchain gives any program text relocations"
fi
echo "the C library here: ${libc% }"
echo "feature markings here: $(tr '\n' ' ' <"$work/ref-features")"
echo "PLT sections here: $(tr '\n' ' ' <"$work/ref-plts")"
exit $fail
