#!/bin/sh
# Protections that neither the compiler's macros nor the ELF show, as the
# compiler itself recorded the switches it compiled OBJECT with (GCC's
# -frecord-gcc-switches, clang's -frecord-command-line): each SWITCH must be
# in force, not undone by a later switch of the opposite sense. Each failure
# is a line "FAIL: SWITCH: ...".
#   switches_test.sh READELF OBJECT SWITCH...
# The check must fail an object built without one of them: with --without,
# CC builds SOURCE with RECORD and every SWITCH but that one; and one where
# it is undone: with --undone, with every SWITCH and then that one's
# opposite, which clang records after it and GCC records alone.
#   CC=... switches_test.sh READELF --without|--undone SWITCH SOURCE RECORD SWITCH...
set -eu
readelf=$1
shift
export LC_ALL=C
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The switch of the opposite sense: -fno-X for -fX, and -fX for -fno-X;
# the stack protector's is -fno-stack-protector, whatever its level.
opposite() {
    case $1 in
        -fstack-protector*) echo -fno-stack-protector ;;
        -fno-*) echo "-f${1#-fno-}" ;;
        *) echo "-fno-${1#-f}" ;;
    esac
}
# The switches that set what SWITCH sets, as patterns: it, its opposite,
# and every level of the stack protector, where a later, lower one wins.
rivals() { # SWITCH
    printf '%s\n' "$1" "$(opposite "$1")"
    case $1 in
        -fstack-protector*) echo '-fstack-protector.*' ;;
    esac
}
# A FAIL line for each SWITCH that OBJECT was not compiled with.
checks() { # OBJECT SWITCH...
    object=$1
    shift
    "$readelf" -p .GCC.command.line "$object" 2>/dev/null | sed -n 's/^ *\[ *[0-9]*\] *//p' |
        tr -s ' ' '\n' >"$work/recorded"
    if [ ! -s "$work/recorded" ]; then
        echo "FAIL: $1: $object records no switches (no .GCC.command.line section)"
        return
    fi
    for switch in "$@"; do
        last=$(rivals "$switch" | grep -x -f - "$work/recorded" | tail -n 1)
        if [ -z "$last" ]; then
            echo "FAIL: $switch: not among the switches $object was compiled with"
        elif [ "$last" != "$switch" ]; then
            echo "FAIL: $switch: undone by a later $last in the switches $object was compiled with"
        fi
    done
}

if [ "$1" = --without ] || [ "$1" = --undone ]; then
    how=$1 broken=$2 source=$3 record=$4
    shift 4
    flags=
    for switch in "$@"; do
        if [ "$switch" != "$broken" ] || [ "$how" = --undone ]; then
            flags="$flags $switch"
        fi
    done
    if [ "$how" = --undone ]; then
        flags="$flags $(opposite "$broken")"
    fi
    flags=${flags# }
    # shellcheck disable=SC2086 # the flags are words
    if ! "${CC:?CC names the C compiler}" -O2 $record $flags -c -o "$work/broken.o" "$source" \
        2>"$work/cc.log"; then
        echo "$CC could not compile $source with '$flags':"
        cat "$work/cc.log"
        exit 1
    fi
    echo "compiled with '$flags', it must fail '$broken'; it recorded of them:"
    "$readelf" -p .GCC.command.line "$work/broken.o" 2>/dev/null | sed -n 's/^ *\[ *[0-9]*\] *//p' |
        tr -s ' ' '\n' | grep -x -e "$broken" -e "$(opposite "$broken")" | tr '\n' ' '
    echo
    checks "$work/broken.o" "$@"
    exit 1
fi

out=$(checks "$@")
if [ -n "$out" ]; then
    echo "$out"
    exit 1
fi
echo "compiled with: $(shift; echo "$@")"
