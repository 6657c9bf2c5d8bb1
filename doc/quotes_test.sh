#!/bin/sh
# The man page and the package's description quote the program; they must
# quote what it does. The greeting as expected_output holds it: its first
# line, its size and (in the man page) its bytes in hexadecimal. The exit
# statuses and report lines as expected_reports holds them, which the tests
# of the program hold it to: EXIT STATUS names 0 and those statuses, and
# DIAGNOSTICS each report, no more. A report that names a reason is listed
# once by its head, with each reason quoted. The checks prove themselves
# first, on copies of the man page each one byte or one entry off.
#   quotes_test.sh EXPECTED_OUTPUT EXPECTED_REPORTS MAN_PAGE CONTROL
set -eu
expected=$1 reports=$2 man=$3 control=$4
export LC_ALL=C
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
line=$(head -n 1 "$expected")
size=$(wc -c <"$expected")
hex=$(od -An -tx1 "$expected" | tr -s ' \n' ' ' | sed 's/^ //; s/ $//' | tr a-f A-F)

# The exit statuses that EXIT STATUS names, one a line: its .TP tags.
exit_statuses() {
    awk '
        /^\.SH / { inside = ($0 == ".SH EXIT STATUS") }
        inside && previous == ".TP" && /^\.B / { print $2 }
        { previous = $0 }' "$1"
}
# What DIAGNOSTICS shows of each report: the whole line, or a head that
# names a reason followed by each of the reasons quoted under it.
shown_reports() {
    awk '
        /^\.SH / { inside = ($0 == ".SH DIAGNOSTICS") }
        inside && previous == ".TP" {
            head = ""
            if ($0 ~ /^\.BI "/) { head = $0; sub(/^\.BI "/, "", head); sub(/" [a-z]+$/, "", head) }
            else if ($0 ~ /^\.B /) { line = $0; sub(/^\.B /, "", line); print line }
        }
        inside && head != "" && /^\.RB \\\(lq "/ {
            reason = $0
            sub(/^\.RB \\\(lq "/, "", reason)
            sub(/" \\\(rq.*$/, "", reason)
            print head reason
        }
        { previous = $0 }' "$1" | sort
}

# Every check, on one man page and one control file: a FAIL line for each
# quote that is off, and a status of 1 if there is any.
checks() {
    m=$1 c=$2
    fail=0
    has() {
        if ! grep -q"${3:-}"F -- "$2" "$1"; then
            echo "FAIL: $1 does not quote '$2', from $expected"
            fail=1
        fi
    }
    has "$m" "\"$line\""
    has "$m" "$hex" x
    has "$m" "the same $size bytes"
    has "$c" "'$line'"
    statuses=$( (echo 0; cut -d ' ' -f 1 "$reports") | sort -u | tr '\n' ' ')
    listed=$(exit_statuses "$m" | sort -u | tr '\n' ' ')
    if [ "$listed" != "$statuses" ]; then
        echo "FAIL: EXIT STATUS names '$listed', where the program's are '$statuses'"
        fail=1
    fi
    cut -d ' ' -f 2- "$reports" | sort >"$work/written"
    shown_reports "$m" >"$work/shown"
    if ! cmp -s "$work/written" "$work/shown"; then
        echo "FAIL: DIAGNOSTICS shows the reports on the right, the program writes those on the left:"
        diff "$work/written" "$work/shown" | grep '^[<>]' || true
        fail=1
    fi
    return $fail
}

fail=0
# Each copy is off by one byte or one entry, and must fail.
off() { # WHAT SED_SCRIPT
    sed "$2" "$man" >"$work/off.1"
    if checks "$work/off.1" "$control" >/dev/null; then
        echo "FAIL: the checks pass a man page with $1" >&2
        fail=1
    fi
}
off "the hexadecimal line one byte off" "s/^$hex\$/$hex 0A/"
off "the greeting's line one byte off" "s/\"$line\"/\"$line!\"/"
off "another size" "s/the same $size bytes/the same $((size - 1)) bytes/"
off "exit status 1 named" 's/^\.B 2$/.B 1/'
off "a report the program never writes" 's/^\.B fatal error: runtime: C malloc failed$/.B fatal error: runtime: out of memory/'
off "a reason the program never gives" 's/"Input\/output error"/"Broken pipe"/'
if ! checks "$man" "$control" >&2; then
    fail=1
fi
exit $fail
