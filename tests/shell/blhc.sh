#!/bin/sh
# blhc as .ci/package runs it on a build's log: every flag, PIE and bindnow
# too, that the toolchain's hardening gives.
#   blhc.sh LOG
set -eu
exec blhc --all "$@"
