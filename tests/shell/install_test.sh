#!/bin/sh
# What `cmake --install` puts under a prefix, every file and nothing else,
# and that it works from there. With BROKEN, the installed program is
# replaced by one that gets that one thing wrong (output, status, report,
# or its status when its reader is gone), which installed_test.sh must
# fail.
#   install_test.sh CMAKE BUILD EXPECTED_OUTPUT EXPECTED_REPORTS [BROKEN]
set -eu
cmake=$1 build=$2 expected=$3 reports=$4 broken=${5:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
"$cmake" --install "$build" --prefix "$prefix" >/dev/null
printf '%s\n' bin/greeting share/doc/greeting/changelog.gz share/doc/greeting/copyright \
    share/man/man1/greeting.1 >"$work/wanted"
(cd "$prefix" && find . -type f | sed 's|^\./||' | LC_ALL=C sort) >"$work/installed"
if ! cmp -s "$work/wanted" "$work/installed"; then
    echo "FAIL: the installed files differ (<: wanted, >: installed):" >&2
    diff "$work/wanted" "$work/installed" | grep '^[<>]' >&2
    exit 1
fi
if [ -n "$broken" ]; then
    real=$work/greeting
    mv "$prefix/bin/greeting" "$real"
    case $broken in
        output) run="'$real' | tr W w" ;;
        status) run="'$real'; s=\$?; [ \$s -ne 2 ] || s=1; exit \$s" ;;
        report) run="'$real' 2>/dev/null" ;;
        gone) run="case \$(readlink /proc/\$\$/fd/1) in */fifo) exit 1 ;; esac; exec '$real'" ;;
        *) echo "$0: no such breakage: $broken" >&2; exit 2 ;;
    esac
    printf '#!/bin/sh\n%s\n' "$run" >"$prefix/bin/greeting"
    chmod +x "$prefix/bin/greeting"
fi
"$(dirname "$0")/installed_test.sh" "$prefix" "$expected" "$reports" man-optional
