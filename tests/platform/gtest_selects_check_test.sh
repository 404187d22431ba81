#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# gtest_selects_check.sh, on stand-ins that print what a GoogleTest program
# prints: exactly the count named passes; fewer, a failure, or no closing
# line fails.
# Usage: gtest_selects_check_test.sh
set -euo pipefail
here=$(dirname "$0")
# shellcheck source=../test_lib.sh
source "$here/../test_lib.sh"
make_work_dir

# gtest_stand_in COUNT [STATUS] [CLOSING]: COUNT passing rows, then CLOSING
# (the "[  PASSED  ] COUNT tests." line unless given), ending with STATUS.
gtest_stand_in() {
    printf 'echo "[==========] Running %s tests from 1 test suite."\n' "$1"
    for ((n = 0; n < $1; n++)); do printf 'echo "[       OK ] rows.r%s (1 ms)"\n' "$n"; done
    printf 'echo "%s"\nexit %s\n' "${3-[  PASSED  ] $1 tests.}" "${2:-0}"
}
gtest_stand_in 2 >"$work/gtest-two"
gtest_stand_in 0 >"$work/gtest-none"
gtest_stand_in 2 1 >"$work/gtest-failing"
gtest_stand_in 2 0 "[  PASSED  ] 1 test." >"$work/gtest-other-count"
judged() {
    judged_by "$1" "$2" "$here/gtest_selects_check.sh" 2 sh "$work/$1"
}
judged gtest-two ""
judged gtest-none "FAIL: the filter selects 0 tests that pass, not 2"
judged gtest-failing "FAIL: sh failed (status 1)"
judged gtest-other-count "FAIL: no '[  PASSED  ] 2 tests.' line"

finish "gtest filter check: fails on fewer tests, a failing program, another count passed"
