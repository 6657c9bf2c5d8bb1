#!/bin/sh
# The man page, the README and the package's description quote the program;
# they must quote what it does. The greeting as expected_output holds it:
# its line, its size, its characters and line feeds, its bytes in
# hexadecimal and as od shows them, and each example of its output. The
# exit statuses and report lines as expected_reports holds them, which the
# tests of the program hold it to: EXIT STATUS names 0 and those statuses,
# and DIAGNOSTICS each report, no more. A report that names a reason is
# listed once by its head, with each reason quoted. The longest text it
# converts, LIMIT bytes, which its tests hold it to, as the man page says it.
# The situations the man page names with a status or a reason, as the runs
# of RUNS (greeting_test.cpp) that produce them end. MAN_PAGE is the page as
# the build configured it, whose figures are made from the same files: each
# check then holds the making.
#   quotes_test.sh EXPECTED_OUTPUT EXPECTED_REPORTS LIMIT MAN_PAGE CONTROL README RUNS [--off CHECK]
#   quotes_test.sh --checks
# With --off CHECK, the files are copies, one of them changed for that check
# alone, which must then fail with "FAIL: CHECK:".
set -eu
checks="line hex size characters feeds example od wc failure limit statuses reports reasons"
checks="$checks gone-status socket-status loader-status reason-full reason-close reason-unwritable"
checks="$checks reason-reset reason-unconnected gone-outputs reason-secure"
checks="$checks control-line control-success control-failure readme-example readme-od readme-size"
if [ "${1:-}" = --checks ]; then
    echo "$checks"
    exit 0
fi
expected=$1 reports=$2 limit=$3 man=$4 control=$5 readme=$6 runs=$7
off=${9:-}
export LC_ALL=C
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

line=$(head -n 1 "$expected")
size=$(wc -c <"$expected")
chars=$(printf '%s' "$line" | wc -c)
feeds=$(tr -cd '\n' <"$expected" | wc -c)
hex=$(od -An -tx1 "$expected" | tr -s ' \n' ' ' | sed 's/^ //; s/ $//' | tr a-f A-F)
od_line=$(od -An -tx1 "$expected")
failure=$(cut -d ' ' -f 1 "$reports" | sort -u)
# The longest text, as a power of two.
log2=$(awk -v n="$limit" 'BEGIN { for (k = 0; n > 1 && n % 2 == 0; k++) n /= 2; print n == 1 ? k : "none" }')
# The run of RUNS named NAME: its status (0 unless it ends as a report of
# REPORTS does), and the reason of the report it ends with.
run_of() { # NAME
    awk -v name="$1" '
        on && (/Case\{\.name = "/ || /^ *\};/) { exit }
        index($0, "Case{.name = \"" name "\"") { on = 1 }
        on { print }' "$runs"
}
status_of() { # NAME, or "none" where RUNS has no such run
    run=$(run_of "$1")
    if [ -z "$run" ]; then
        echo none
    else
        if echo "$run" | grep -q '\.ends = '; then echo "$failure"; else echo 0; fi
    fi
}
# A run's write error is named by its error's symbol, and its reason is the
# C library's text for it, which perl's POSIX module gives as strerror does.
reason_of() { # NAME
    err=$(run_of "$1" | sed -n 's/.*\.ends = written(\(E[A-Z0-9]*\)).*/\1/p')
    [ -z "$err" ] || perl -MPOSIX -e "\$! = POSIX::$err(); print \"\$!\""
}
# The status of a run that the dynamic loader cannot start, as RUNS holds it.
loader_status() {
    sed -n 's/^constexpr int loader_status = \([0-9]*\);$/\1/p' "$runs" | grep . || echo none
}
words() {
    echo "zero one two three four five six seven eight nine ten eleven twelve thirteen fourteen" \
        "fifteen sixteen seventeen eighteen nineteen twenty" | awk -v n="$1" '{ print $(n + 1) }'
}

# A copy of one file, changed for one check: the broken input it must fail.
if [ -n "$off" ]; then
    case $off in
        line) file=man edit="s/\"$line\"/\"$line!\"/" ;;
        hex) file=man edit="s/^$hex\$/$hex 0A/" ;;
        size) file=man edit="s/the same $size bytes/the same $((size - 1)) bytes/" ;;
        characters) file=man edit="s/the $(words "$chars") characters/the $(words $((chars - 1))) characters/" ;;
        feeds) file=man edit="s/and $(words "$feeds") line feeds/and $(words $((feeds + 1))) line feeds/" ;;
        example) file=man edit="s/^$line\$/$line!/" ;;
        od) file=man edit="s/^$od_line\$/$od_line 0a/" ;;
        wc) file=man edit="/hello\\.txt\$/{n;s/^$size\$/$((size + 1))/;}" ;;
        failure) file=man edit="s/with exit status $failure and/with exit status 1 and/" ;;
        limit) file=man edit="s/2\\\\(ha$log2 bytes/2\\\\(ha$((log2 + 1)) bytes/" ;;
        statuses) file=man edit='s/^\.B 2$/.B 1/' ;;
        reports) file=man edit='s/^\.B fatal error: runtime: C malloc failed$/.B fatal error: runtime: out of memory/' ;;
        reasons) file=man edit='s/"Input\/output error"/"Broken pipe"/' ;;
        gone-status) file=man edit="s/exit status stays $(status_of ReaderGone):/exit status stays 2:/" ;;
        socket-status) file=man edit="s/exit status is $(status_of SocketPeerGone), though/exit status is 2, though/" ;;
        loader-status) file=man edit="s/the exit status is $(loader_status) /the exit status is $(($(loader_status) - 1)) /" ;;
        reason-full | reason-close)
            file=man edit="s|\"$(reason_of DeviceFull)\"|@|; s|\"$(reason_of CloseFails)\"|\"$(reason_of DeviceFull)\"|; s|@|\"$(reason_of CloseFails)\"|" ;;
        reason-unwritable)
            file=man edit="s|\"$(reason_of DeviceFull)\"|@|; s|\"$(reason_of ReadOnly)\"|\"$(reason_of DeviceFull)\"|; s|@|\"$(reason_of ReadOnly)\"|" ;;
        reason-reset | reason-unconnected)
            file=man edit="s|\"$(reason_of TcpReset)\"|@|; s|\"$(reason_of UnixNeverConnected)\"|\"$(reason_of TcpReset)\"|; s|@|\"$(reason_of UnixNeverConnected)\"|" ;;
        gone-outputs) file=man edit="s/, a TCP socket\$/, a Unix socket/" ;;
        reason-secure)
            file=man edit="s|reports \\\\(lq$(reason_of ReadOnly)|reports \\\\(lq$(reason_of DeviceFull)|" ;;
        control-line) file=control edit="s/'$line'/'$line!'/" ;;
        control-success) file=control edit="s/exits with status 0/exits with status 1/" ;;
        control-failure) file=control edit="s/with exit status $failure\\./with exit status 1./" ;;
        readme-example) file=readme edit="s/^$line\$/$line!/" ;;
        readme-od) file=readme edit="s/^$od_line\$/$od_line 0a/" ;;
        readme-size) file=readme edit="s/greeting's $size bytes/greeting's $((size + 1)) bytes/" ;;
        *) echo "quotes_test.sh: no check '$off'; the checks are: $checks" >&2; exit 2 ;;
    esac
    case $file in
        man) original=$man man=$work/$file ;;
        control) original=$control control=$work/$file ;;
        readme) original=$readme readme=$work/$file ;;
    esac
    sed "$edit" "$original" >"$work/$file"
    if cmp -s "$original" "$work/$file"; then
        echo "quotes_test.sh: the change for '$off' left $original as it is" >&2
        exit 2
    fi
fi

fail=0
# ID TEXT FILE [x]: FILE quotes TEXT (x: as a whole line). Told by printf, as
# sh's echo reads a quote's backslashes (\fB) as escapes.
has() {
    if ! grep -q"${4:-}"F -- "$2" "$3"; then
        printf "FAIL: %s: %s does not quote '%s'\n" "$1" "$3" "$2"
        fail=1
    fi
}
# ID TEXT FILE: FILE, its lines joined by spaces, says TEXT.
says() {
    if ! tr '\n' ' ' <"$3" | grep -qF -- "$2"; then
        printf "FAIL: %s: %s does not say '%s'\n" "$1" "$3" "$2"
        fail=1
    fi
}
# The lines of FILE after the first line that is exactly AFTER, up to one
# that starts with END.
after() { # FILE AFTER END
    awk -v after="$2" -v end="$3" '
        on && index($0, end) == 1 { exit }
        on { print }
        $0 == after { on = 1 }' "$1"
}
# ID WHAT: what after() printed into $work/got is, shown as WHAT, what
# $work/want holds.
shows() {
    if ! cmp -s "$work/want" "$work/got"; then
        echo "FAIL: $1: $2 shows '$(cat "$work/got")', where $expected holds '$(cat "$work/want")'"
        fail=1
    fi
}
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

has line "\"$line\"" "$man"
has hex "$hex" "$man" x
has size "the same $size bytes" "$man"
has characters "the $(words "$chars") characters" "$man"
has feeds "and $(words "$feeds") line feeds" "$man"
has failure "with exit status $failure and" "$man"
has limit "2\\(ha$log2 bytes" "$man"
cat "$expected" >"$work/want"
after "$man" '$ greeting' '$' >"$work/got"
shows example "the man page's example"
after "$readme" '$ greeting' '$' >"$work/got"
shows readme-example "the README's example"
echo "$od_line" >"$work/want"
after "$man" '$ greeting | od \-An \-tx1' '.' >"$work/got"
shows od "the man page's od example"
after "$readme" '$ greeting | od -An -tx1' '`' >"$work/got"
shows readme-od "the README's od example"
echo "$size" >"$work/want"
after "$man" '$ greeting > hello.txt && wc \-c < hello.txt' '.' >"$work/got"
shows wc "the man page's wc example"
# Each situation, as its run ends; a run that is not there fails as well.
for status in $(for run in ReaderGone Closed SocketShutDown TcpNeverConnected TcpResetTold; do status_of $run; done | sort -u); do
    says gone-status "the output is thrown away without a report and the exit status stays $status:" "$man"
done
# The outputs those runs give, named where a broken pipe is said to mean a
# gone reader: SocketShutDown, TcpNeverConnected, TcpResetTold.
says gone-outputs "its reader has gone: a socket shut down for writing, a TCP socket never connected, or one whose reset an earlier write was told of." "$man"
# What a secure run gives a closed standard output is what ReadOnly gives.
says reason-secure "for reading only: the write then fails, and \\fBgreeting\\fR reports \\(lq$(reason_of ReadOnly)\\(rq." "$man"
says socket-status "is a reader that has gone: nothing is reported and the exit status is $(status_of SocketPeerGone)," "$man"
says loader-status "it writes its own message, and the exit status is $(loader_status) " "$man"
says reason-full "\"$(reason_of DeviceFull)\" \\(rq on a full device" "$man"
says reason-close "\"$(reason_of CloseFails)\" \\(rq where a network or user-space file system reports a failed write at close" "$man"
says reason-unwritable "\"$(reason_of ReadOnly)\" \\(rq where standard output is open but cannot be written" "$man"
says reason-reset "\"$(reason_of TcpReset)\" \\(rq where a TCP peer has reset the connection since the last write" "$man"
says reason-unconnected "\"$(reason_of UnixNeverConnected)\" \\(rq on a Unix stream socket never connected" "$man"
has control-line "'$line'" "$control"
has control-success "exits with status 0" "$control"
has control-failure "with exit status $failure." "$control"
has readme-size "greeting's $size bytes" "$readme"

statuses=$( (echo 0; echo "$failure") | sort -u | tr '\n' ' ')
listed=$(exit_statuses "$man" | sort -u | tr '\n' ' ')
if [ "$listed" != "$statuses" ]; then
    echo "FAIL: statuses: EXIT STATUS names '$listed', where the program's are '$statuses'"
    fail=1
fi
cut -d ' ' -f 2- "$reports" | sort >"$work/written"
shown_reports "$man" >"$work/shown"
# A report of its own, or a head whose reasons differ.
heads() { sed 's/: [A-Z][^:]*$//' "$1" | sort -u; }
if ! cmp -s "$work/written" "$work/shown"; then
    if [ "$(heads "$work/written")" = "$(heads "$work/shown")" ]; then
        check=reasons
    else
        check=reports
    fi
    echo "FAIL: $check: DIAGNOSTICS shows the reports on the right, the program writes those on the left:"
    diff "$work/written" "$work/shown" | grep '^[<>]' || true
    fail=1
fi
exit $fail
