#!/bin/sh
# lintian as .ci/package's builds run it, on what it is given (a .changes,
# a .deb) with the options before it: every tag lintian has, even pedantic
# and experimental ones, fails but these few. Each release's policy is its
# own, and what unstable's asks of the source (compat 14, no Priority, no
# Rules-Requires-Root) Debian 12's tools cannot give. A lintian that does
# not know a tag stops on it, and cannot give it: each is left out where
# that lintian does not list it.
#   lintian.sh [LINTIAN_OPTION...] FILE...
set -eu
allowed=$(lintian-explain-tags --list-tags | grep -xF -e out-of-date-standards-version \
    -e package-uses-old-debhelper-compat-version -e redundant-priority-optional-field \
    -e redundant-rules-requires-root-no-field | paste -sd,)
exec lintian -I -E --pedantic --fail-on error,warning,info,pedantic,experimental \
    --suppress-tags "$allowed" "$@"
