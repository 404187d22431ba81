#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The downloads rebuild bit for bit: makes every archive again from a
# clone of HEAD at another path, whose files all carry another time, with
# another umask, time zone and locale, later than the first build, and
# compares its SHA256SUMS with the first build's, after their BUILDINFO.
# Where they differ, it names the packages whose versions differ, then
# prints diffoscope's report for each archive that differs. The second
# build's tests run too (all but this one), so that they hold under that
# umask and locale. The first build must be of HEAD as committed: a clone
# of HEAD is not a tree with changes of its own.
# Usage: dist/reproduce_test.sh FIRST_DIST_DIR    (the first build's build/dist)
set -euo pipefail
# shellcheck source=../tests/test_lib.sh
source "$(dirname "$0")/../tests/test_lib.sh"
require_commands git git
first=$(realpath "$1")
[ -f "$first/SHA256SUMS" ] || fail "no $first/SHA256SUMS"
tree=$(cd "$(dirname "$0")/.." && pwd)
changes=$(git -C "$tree" status --porcelain) || fail "$tree is no git checkout, so there is no commit to clone"
[ -z "$changes" ] ||
    skip "$tree has changes not committed, which a clone of HEAD would not hold: $(head -n 3 <<<"$changes" | paste -sd ' ')"
make_work_dir
git clone -q "$tree" "$work/second-clone"
second=$work/second-clone
find "$second" -exec touch -h -d '2001-02-03 04:05:06 UTC' {} +
# in_second COMMAND...: COMMAND in the second clone, under its umask, time
# zone and locale.
in_second() (
    cd "$second"
    umask 077
    export TZ=Pacific/Kiritimati LC_ALL=C.UTF-8 LANG=C.UTF-8
    unset SOURCE_DATE_EPOCH
    "$@"
)
in_second cmake --preset dist >"$work/configure.log" 2>&1 &&
    in_second cmake --build --preset dist >"$work/build.log" 2>&1 || {
    cat "$work/configure.log" "$work/build.log" 2>/dev/null
    fail "the second build failed"
}
tests=0
in_second ctest --preset dist -E '^dist\.downloads_rebuild_bit_for_bit' >"$work/test.log" 2>&1 || tests=$?
if [ "$tests" = 0 ]; then
    echo "the second build's tests passed: $(verdict_lines "$work/test.log")"
else
    # The reason first, which the verdict shows, then the log it is from.
    problem "the second build's tests failed (status $tests)"
    cat "$work/test.log" >&2
fi
# The second build ran as it claims: its files written under umask 077, its
# sources of another time.
[ "$(stat -c %a "$second/build/dist/SHA256SUMS")" = 600 ] ||
    problem "the second build's files are not of umask 077: SHA256SUMS has mode $(stat -c %a "$second/build/dist/SHA256SUMS")"
[ "$(stat -c %Y "$second/CMakeLists.txt")" = "$(date -d '2001-02-03 04:05:06 UTC' +%s)" ] ||
    problem "the second clone's files do not carry the other time"
"$(dirname "$0")/compare_builds_check.sh" "$first" "$second/build/dist" || problem "the two builds differ"
finish "the second build, from $second, gives the same SHA256SUMS"
