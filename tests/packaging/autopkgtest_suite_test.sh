#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# debian/tests/suite, the package's autopkgtest, fails where it must, run
# with stand-ins for cmake and ctest: when the suite fails, when the build
# judges no installed files (the test that shows it is not registered),
# and when the tests were not told to require every declared tool. With
# everything in order it passes.
# Usage: autopkgtest_suite_test.sh SOURCE_DIR
set -euo pipefail
source "$(dirname "$0")/../test_lib.sh"

source_dir=$(realpath "$1")
make_work_dir
mkdir "$work/bin"
# cmake makes the build directory it is given; ctest lists $TOTAL tests for
# -N, prints $HARNESS for -V, and otherwise ends with $SUITE.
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
*" -N "*) echo "Total Tests: $TOTAL" ;;
*" -V "*) echo "$HARNESS" ;;
*) exit "$SUITE" ;;
esac
CTEST
chmod +x "$work/bin/cmake" "$work/bin/ctest"
required='harness: ...'$'\n''every declared tool is required here (BLANKVOL_REQUIRE_TOOLS=1)'

# judged NAME WANT_STATUS SUITE TOTAL HARNESS
judged() {
    local status=0 tmp=$work/$1
    mkdir "$tmp"
    (cd "$source_dir" && AUTOPKGTEST_TMP=$tmp PATH=$work/bin:$PATH SUITE=$3 TOTAL=$4 HARNESS=$5 \
        sh debian/tests/suite) >"$tmp.log" 2>&1 || status=$?
    case $2:$status in
    pass:0 | fail:[1-9]*) ;;
    *) problem "$1: status $status, where the autopkgtest should $2: $(cat "$tmp.log")" ;;
    esac
}
judged "all in order" pass 0 1 "$required"
judged "the suite fails" fail 8 1 "$required"
judged "no installed files judged" fail 0 0 "$required"
judged "two tests that judge them" fail 0 2 "$required"
judged "tools not required" fail 0 1 "harness: the library's checks"

finish "autopkgtest: fails on a failing suite, on no installed files judged, on tools not required"
