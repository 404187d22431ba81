#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The list CTest prints after a run: every skipped test with its reason,
# from GoogleTest's "Skipped" lines and the shell tests' "skipped:" lines;
# nothing at all when nothing was skipped; and the running log, not the one
# an earlier run left, while CTest is still writing it.
# Usage: skip_report_test.sh CMAKE SKIP_REPORT_SCRIPT
set -euo pipefail
source "$(dirname "$0")/test_lib.sh"

cmake=$1
script=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A CTest log holding one test of each kind that skipped, and one that passed.
skipping_log() {
    cat <<'LOG'
9/145 Test: image.image_counts.one_write_call_per_mib
Test command: /build/tests/blankvol_image_tests "--gtest_filter=image_counts.one_write_call_per_mib"
Output:
----------------------------------------------------------
[ RUN      ] image_counts.one_write_call_per_mib
/src/tests/image_test.cpp:133: Skipped
strace is not installed (Debian package strace)
[  SKIPPED ] image_counts.one_write_call_per_mib (0 ms)
<end of output>
10/145 Test: completion.zsh
Output:
----------------------------------------------------------
skipped: zsh is not installed (Debian package zsh)
<end of output>
145/145 Test: cli.cases/command_line.behaves_as_expected/help
Output:
----------------------------------------------------------
[       OK ] cases/command_line.behaves_as_expected/help (1 ms)
<end of output>
LOG
}

passing_log() {
    cat <<'LOG'
1/1 Test: cli.cases/command_line.behaves_as_expected/help
Output:
----------------------------------------------------------
[       OK ] cases/command_line.behaves_as_expected/help (1 ms)
<end of output>
LOG
}

report_of() {
    "$cmake" -DLOG="$1" -P "$script" 2>&1
}

expected="Skipped, and why:
  image.image_counts.one_write_call_per_mib: strace is not installed (Debian package strace)
  completion.zsh: zsh is not installed (Debian package zsh)"

# check NAME EXPECTED: the report on the log in $work/$NAME/LastTest.log.
check() {
    local got
    got=$(report_of "$work/$1/LastTest.log")
    [ "$got" = "$2" ] || problem "$1: the report is"$'\n'"$got"$'\n'"not"$'\n'"$2"
}

mkdir "$work/skips" "$work/none" "$work/no-log" "$work/running" "$work/running-skips"
skipping_log >"$work/skips/LastTest.log"
check skips "$expected"
passing_log >"$work/none/LastTest.log"
check none ""
check no-log ""
# While CTest runs, its log is LastTest.log.tmp; LastTest.log is the last run's.
skipping_log >"$work/running/LastTest.log"
passing_log >"$work/running/LastTest.log.tmp"
check running ""
passing_log >"$work/running-skips/LastTest.log"
skipping_log >"$work/running-skips/LastTest.log.tmp"
check running-skips "$expected"

[ "$failures" -eq 0 ] || exit 1
echo "skip report: every skip with its reason, nothing when none, the running log only"
