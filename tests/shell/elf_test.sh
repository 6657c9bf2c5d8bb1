#!/bin/sh
# What doc/hardening.md says the binary as shipped promises, read off its
# ELF. What depends on the toolchain rather than on the program (where the
# GOT lies, the start files' feature markings and calls, a PLT left despite
# -fno-plt) is read off REFERENCE, a plain C program built with greeting's
# flags and its own -fno-plt, and greeting is held to at least that.
#   elf_test.sh READELF REFERENCE BINARY
# In a build without the optimiser, OPTIMISED=0: there clang calls the
# functions that it calls of its own accord (memcpy, __stack_chk_fail)
# through the PLT whatever -fno-plt says, and the PLT is not judged.
# Each failure is a line "FAIL: PROMISE: what is wrong". The checks must
# fail a program that breaks one promise: with --without, CC builds SOURCE
# with the flags that keep every promise but PROMISE's, or with what breaks
# it added, and the checks must fail it with "FAIL: PROMISE:". Where this
# toolchain makes no program that breaks it, the proof says why and exits
# 77.
#   CC=... elf_test.sh READELF REFERENCE --without PROMISE SOURCE
#   elf_test.sh --promises
set -eu
# PROMISE: the flags that keep it (none: every program keeps it), and the
# flags, or the sources in $work, that break it.
promise() {
    case $1 in
        pie) echo "-fPIE -pie|-fno-pie -no-pie" ;;
        bind-now) echo "-Wl,-z,now|-Wl,-z,lazy" ;;
        noexecstack) echo "-Wl,-z,noexecstack|-Wl,-z,execstack" ;;
        relro) echo "-Wl,-z,relro|-Wl,-z,norelro" ;;
        no-plt) echo "-fno-plt|-fplt" ;;
        needed) echo "|-Wl,--no-as-needed -lm" ;;
        textrel) echo "|-Wl,-z,notext $work/textrel.c" ;;
        got) echo "|$work/got.c" ;;
        # x86's linker adds a second PLT for IBT; others ignore the option.
        plt-sections) echo "|-fplt -Wl,-z,ibtplt" ;;
        # Set below, as the reference's markings are.
        features) echo "|" ;;
        *) return 1 ;;
    esac
}
promises="pie bind-now noexecstack relro no-plt needed textrel got features plt-sections"
if [ "${1:-}" = --promises ]; then
    echo "$promises"
    exit 0
fi
readelf=$1 reference=$2 bin=$3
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
# The imports bound through the PLT, one a line.
plt_bound() {
    "$readelf" -rW "$1" | awk '$3 ~ /_J(U)?MP_SLOT$/ { sub(/@.*/, "", $5); print $5 }' | sort -u
}
features "$reference" >"$work/ref-features"
plts "$reference" >"$work/ref-plts"
plt_bound "$reference" >"$work/ref-plt-bound"
ref_outside=$(got_outside "$reference")
# The reference's own code calls puts alone; the rest of its PLT is the
# start files'.
plt_despite_no_plt=
if grep -qx puts "$work/ref-plt-bound"; then
    plt_despite_no_plt=1
fi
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

# Every promise, for one program: a FAIL line for each it breaks. Each
# check first names its promise, which must be one of $promises, each of
# which CMake gives a proof: a check left out of them would have none.
checks() {
    bin=$1
    judge() {
        case " $promises " in
            *" $1 "*) ;;
            *) echo "$1" >>"$work/unlisted" ;;
        esac
    }
    check() { # PROMISE WORDS OPTION PATTERN
        judge "$1"
        if ! "$readelf" -W "$3" "$bin" | grep -Eq "$4"; then
            echo "FAIL: $1: $2"
        fi
    }
    check pie "type DYN" -h 'Type:[[:space:]]+DYN'
    check pie "flagged PIE" -d '\(FLAGS_1\).*PIE'
    check relro "GNU_RELRO segment" -l '^[[:space:]]*GNU_RELRO'
    check bind-now "BIND_NOW" -d '\(FLAGS\).*BIND_NOW'
    check noexecstack "non-executable stack" -l '^[[:space:]]*GNU_STACK([[:space:]]+[^[:space:]]+){5}[[:space:]]+RW[[:space:]]'
    judge textrel
    if textrel "$bin" && [ -z "$ref_textrel" ]; then
        echo "FAIL: textrel: text relocations, where a C program has none here"
    fi
    judge needed
    needed=$(needed "$bin")
    if [ -z "$libc" ] || [ "$needed" != "$libc" ]; then
        echo "FAIL: needed: NEEDED is '$needed', want the C library alone${libc:+ (${libc% })}"
    fi
    judge got
    outside=$(got_outside "$bin")
    if [ -n "$outside" ] && [ -z "$ref_outside" ]; then
        echo "FAIL: got: ${outside}outside the RELRO segment, where a C program has it here"
    fi
    judge features
    lost=$(features "$bin" | comm -23 "$work/ref-features" - | tr '\n' ' ')
    if [ -n "$lost" ]; then
        echo "FAIL: features: not marked ${lost}as a C program is here"
    fi
    judge plt-sections
    extra=$(plts "$bin" | comm -13 "$work/ref-plts" - | tr '\n' ' ')
    if [ -n "$extra" ]; then
        echo "FAIL: plt-sections: ${extra}where a C program has none here"
    fi
    judge no-plt
    bound=$(plt_bound "$bin" | comm -13 "$work/ref-plt-bound" - | tr '\n' ' ')
    if [ -n "$bound" ] && [ -z "$plt_despite_no_plt" ] && [ "${OPTIMISED:-1}" = 1 ]; then
        echo "FAIL: no-plt: ${bound}called through the PLT, where a C program's go through the GOT"
    fi
}

# What the toolchain gives any program here, said once.
toolchain() {
    if [ -n "$ref_outside" ]; then
        echo "this toolchain places ${ref_outside}outside RELRO for any program"
    fi
    if [ -n "$ref_textrel" ]; then
        echo "this toolchain gives any program text relocations"
    fi
    echo "the C library here: ${libc% }"
    if [ -n "$plt_despite_no_plt" ]; then
        echo "this toolchain calls through the PLT despite -fno-plt"
    elif [ "${OPTIMISED:-1}" != 1 ]; then
        echo "not optimised: the calls through the PLT are not judged"
    fi
    echo "feature markings here: $(tr '\n' ' ' <"$work/ref-features")"
    echo "PLT sections here: $(tr '\n' ' ' <"$work/ref-plts")"
}

out=$(checks "$reference")
if [ -s "$work/unlisted" ]; then
    sort -u "$work/unlisted" | while read -r p; do
        echo "FAIL: $p: judged, but not among the promises (--promises), so no test proves its check"
    done
    exit 1
fi
if [ -n "$out" ]; then
    echo "the reference $reference breaks a promise, so this toolchain cannot keep it:"
    echo "$out"
    exit 1
fi

if [ "$bin" = --without ]; then
    broken=${4:?--without names a promise} source=${5:?--without needs the C source}
    words=$(promise "$broken") || { echo "elf_test.sh: no promise '$broken'; they are: $promises" >&2; exit 2; }
    keep=${words%%|*} breaks=${words#*|}
    # An address in the code, which the loader must write at every start.
    printf '%s\n' '__asm__(".pushsection .text\n\t.dc.a elf_test_textrel\n\t.popsection");' \
        'int elf_test_textrel;' >"$work/textrel.c"
    # A section of the GOT's name that the linker places with the data.
    echo 'int elf_test_got __attribute__((section(".got.elf_test"))) = 1;' >"$work/got.c"
    case $broken in
        textrel) [ -z "$ref_textrel" ] || { echo "this toolchain gives any program text relocations: nothing to prove"; exit 77; } ;;
        got) [ -z "$ref_outside" ] || { echo "this toolchain places ${ref_outside}outside RELRO for any program: nothing to prove"; exit 77; } ;;
    esac
    flags=
    for p in $promises; do
        w=$(promise "$p")
        if [ "$p" = "$broken" ] && [ -n "$keep" ]; then
            flags="$flags $breaks"
        else
            flags="$flags ${w%%|*}"
        fi
    done
    if [ -z "$keep" ]; then
        flags="$flags $breaks"
    fi
    if [ "$broken" = features ]; then
        # Where the C program here has markings, a program built without
        # them; where it has none, a reference that the linker marks
        # whatever its inputs say (IBT and SHSTK on x86, BTI on arm64), and
        # the program built as ever.
        if [ -s "$work/ref-features" ]; then
            for option in -fcf-protection=none -mbranch-protection=none; do
                # shellcheck disable=SC2086 # the flags are words
                if "${CC:?CC names the C compiler}" -O2 $flags $option -o "$work/broken" "$source" 2>/dev/null; then
                    flags="$flags $option"
                    break
                fi
            done
        else
            for forced in "-Wl,-z,ibt -Wl,-z,shstk" -Wl,-z,force-bti; do
                # shellcheck disable=SC2086 # the flags are words
                if "${CC:?CC names the C compiler}" -O2 $flags $forced -o "$work/marked" "$source" 2>/dev/null &&
                    features "$work/marked" >"$work/ref-features" && [ -s "$work/ref-features" ]; then
                    echo "the C program here is marked $(tr '\n' ' ' <"$work/ref-features")with '$forced'"
                    break
                fi
            done
            if [ ! -s "$work/ref-features" ]; then
                echo "the C program here has no feature markings, nor can this linker force any: nothing to prove"
                exit 77
            fi
        fi
    fi
    # shellcheck disable=SC2086 # the flags are words
    if ! "${CC:?CC names the C compiler}" -O2 $flags -o "$work/broken" "$source" 2>"$work/cc.log"; then
        echo "$CC could not build a program with '${flags# }':"
        cat "$work/cc.log"
        exit 1
    fi
    if [ "$broken" = plt-sections ] && [ -z "$(plts "$work/broken" | comm -13 "$work/ref-plts" -)" ]; then
        echo "this toolchain gives the C program every PLT section that '$breaks' makes: nothing to prove"
        exit 77
    fi
    if [ "$broken" = no-plt ]; then
        if [ -n "$plt_despite_no_plt" ]; then
            echo "this toolchain calls through the PLT despite -fno-plt: nothing to prove"
            exit 77
        fi
        if ! plt_bound "$work/broken" | grep -qx puts; then
            echo "this toolchain calls through the GOT without -fno-plt too: nothing to prove"
            exit 77
        fi
    fi
    echo "built with '${flags# }', it must fail '$broken':"
    checks "$work/broken"
    exit 1
fi

toolchain
out=$(checks "$bin")
if [ -n "$out" ]; then
    echo "$out"
    exit 1
fi
