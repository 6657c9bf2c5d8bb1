#!/bin/sh
# A new entry on top of the changelog reaches a tree already built: after
# the next build, its man page carries the entry's version and date. The
# tree is a copy of SOURCE in DIR, without its history, the presets' build/
# or any other build tree (a directory that holds a CMakeCache.txt); with
# "unbumped", the entry is never added, which the check must fail.
#   changelog_test.sh CMAKE SOURCE DIR [unbumped] [CMAKE_OPTION...]
set -eu
cmake=$1 source=$2 dir=$3
shift 3
bump=yes
if [ "${1:-}" = unbumped ]; then
    bump=
    shift
fi
export LC_ALL=C
# The builder's date would win over the changelog's.
unset SOURCE_DATE_EPOCH
rm -rf "$dir"
mkdir -p "$dir/source"
tar -C "$source" --exclude=./.git --exclude=./build --exclude-tag-all=CMakeCache.txt -cf - . | tar -C "$dir/source" -xf -
cd "$dir"
"$cmake" -S source -B build -DBUILD_TESTING=OFF "$@" >configure.log
"$cmake" --build build --target greeting >build.log
[ -z "$bump" ] || source/.ci/bump-changelog source/debian/changelog
"$cmake" --build build --target greeting >>build.log
# What the entry says, as the script that adds it writes it.
cp "$source/debian/changelog" entry
"$source/.ci/bump-changelog" entry
version=$(sed -n '1s/^greeting (\([^)]*\)).*/\1/p' entry)
day=$(date -u -d "$(sed -n 's/^ -- .*>  //p' entry | head -n 1)" +%Y-%m-%d)
head=$(head -n 1 build/doc/greeting.1)
case $head in
    *" $day \"greeting $version\""*) echo "the man page follows the changelog: $head" ;;
    *)
        echo "FAIL: the new entry: $version of $day is not in the man page's head: $head"
        exit 1
        ;;
esac
