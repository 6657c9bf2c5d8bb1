#!/bin/sh
# BINARY's dynamic symbols, each with its version, are exactly those that
# LIST's block for ARCH holds: an import added, one gone or a version that
# changed fails. The start files' weak hooks, unversioned, are the
# toolchain's: those that REFERENCE, a C program linked as BINARY is, has
# too are left out. LTO is 1 where the build links with link-time
# optimisation, which leaves out the lines marked without-lto.
#   imports_test.sh READELF BINARY REFERENCE LIST ARCH LTO
set -eu
readelf=$1 bin=$2 reference=$3 list=$4 arch=$5 lto=$6
export LC_ALL=C
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

awk -v arch="$arch" -v lto="$lto" '
    /^#/ { next }
    /^[^ ]/ { inside = ($1 == arch); found = found || inside; next }
    inside && NF == 1 { print $1 }
    inside && NF == 2 && $2 == "without-lto" && lto == 0 { print $1 }
    END { if (!found) exit 1 }' "$list" | sort >"$work/listed" || {
    echo "FAIL: $list has no block for $arch: its imports are:"
    "$readelf" --dyn-syms -W "$bin"
    exit 1
}
# The symbols a program binds at start: those it imports, and those it
# holds a copy of (stdout, where the linker copies it into the binary),
# versioned; not sparc's declarations of the registers it uses, which bind
# nothing.
imports() {
    "$readelf" --dyn-syms -W "$1" | awk '
        $1 ~ /^[0-9]+:$/ && $5 != "LOCAL" && $4 != "REGISTER" {
            sub(/ \([0-9]+\)$/, "")
            if ($0 ~ / UND / || $NF ~ /@/) print $NF
        }' | sort
}
imports "$reference" | grep -v @ >"$work/hooks" || true
imports "$bin" | comm -23 - "$work/hooks" >"$work/imported"
if ! cmp -s "$work/listed" "$work/imported"; then
    echo "FAIL: $bin's imports are not those of $arch in $list (<: listed, >: imported):"
    diff "$work/listed" "$work/imported" | grep '^[<>]'
    exit 1
fi
echo "$(wc -l <"$work/imported") imports, as $list lists them for $arch"
