#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# debian/tests/suite, the package's autopkgtest, fails where it must, run
# with stand-ins for cmake and ctest: when the suite fails, when the build
# judges no installed files (the test that shows it is not registered),
# and when the tests were not told to require every declared tool. With
# everything in order it passes.
# Usage: autopkgtest_suite_test.sh SOURCE_DIR
set -euo pipefail
# shellcheck source=../test_lib.sh
source "$(dirname "$0")/../test_lib.sh"

source_dir=$(realpath "$1")
make_work_dir
mkdir "$work/bin"
# cmake makes the build directory it is given; ctest lists $TOTAL tests for
# -N, and otherwise logs $HARNESS as its tests' output and ends with $SUITE;
# each run leaves its own log.
cat >"$work/bin/cmake" <<'CMAKE'
#!/bin/sh
while [ $# -gt 0 ]; do
    [ "$1" = -B ] && mkdir -p "$2"
    shift
done
CMAKE
cat >"$work/bin/ctest" <<'CTEST'
#!/bin/sh
case " $* " in
*" -N "*)
    # As every ctest run, it writes a log of its own over the last one's.
    mkdir -p Testing/Temporary
    : >Testing/Temporary/LastTest.log
    echo "Total Tests: $TOTAL"
    ;;
*)
    mkdir -p Testing/Temporary
    printf '%s\n' "$HARNESS" >Testing/Temporary/LastTest.log
    exit "$SUITE"
    ;;
esac
CTEST
chmod +x "$work/bin/cmake" "$work/bin/ctest"
required='harness: ...'$'\n''every declared tool is required here (BLANKVOL_REQUIRE_TOOLS=1)'

# judged NAME MESSAGE SUITE TOTAL HARNESS: the autopkgtest, with the
# stand-ins set so, fails saying MESSAGE, or, with MESSAGE empty, passes.
judged() {
    local tmp=$work/$1
    mkdir "$tmp"
    judged_by "$1" "$2" env -C "$source_dir" AUTOPKGTEST_TMP="$tmp" PATH="$work/bin:$PATH" \
        SUITE="$3" TOTAL="$4" HARNESS="$5" sh debian/tests/suite
}
no_prefix="no test judges the installed files"
judged "all in order" "" 0 1 "$required"
judged "the suite fails" "the test suite fails on the installed package" 8 1 "$required"
judged "no installed files judged" "$no_prefix" 0 0 "$required"
judged "two tests that judge them" "$no_prefix" 0 2 "$required"
judged "tools not required" "the tests were not told to require every tool" 0 1 "harness: the library's checks"

finish "autopkgtest: fails on a failing suite, on no installed files judged, on tools not required"
