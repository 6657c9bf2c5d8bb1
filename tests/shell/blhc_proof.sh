#!/bin/sh
# BLHC's verdict on a build log written here: a compile and a link with
# every flag dpkg-buildflags gives with all hardening on, and PIE's as the
# build's CMake adds them, or broken one way:
# no flags at all, or the flags of a build that asks for no more hardening
# than the default.
#   blhc_proof.sh BLHC right|noflags|default
set -eu
blhc=$1 broken=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
hardening=hardening=+all
[ "$broken" != default ] || hardening=
flags() { DEB_BUILD_MAINT_OPTIONS=$hardening dpkg-buildflags --get "$1"; }
# A log that is no buildd's has blhc want PIE's flags written out, even
# where the compiler makes PIE by default.
cppflags=$(flags CPPFLAGS) cxxflags="$(flags CXXFLAGS) -fPIE" ldflags="-fPIE -pie $(flags LDFLAGS)"
[ "$broken" != noflags ] || cppflags= cxxflags= ldflags=
{
    echo "dpkg-buildpackage: info: host architecture $(dpkg --print-architecture)"
    echo "g++ $cppflags $cxxflags -c -o greeting.o greeting.cpp"
    echo "g++ $cxxflags $ldflags -o greeting greeting.o"
} >"$work/build.log"
status=0
"$blhc" "$work/build.log" || status=$?
echo "${blhc##*/}: status $status"
exit "$status"
