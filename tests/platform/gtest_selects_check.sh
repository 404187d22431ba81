#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs a GoogleTest program whose filter names its tests, and passes only
# where exactly COUNT of them ran and passed: a filter that selects fewer
# (a renamed row, a typo) would otherwise pass on nothing at all.
# Usage: gtest_selects_check.sh COUNT PROGRAM [ARGUMENTS...]
set -euo pipefail
# shellcheck source=../test_lib.sh
source "$(dirname "$0")/../test_lib.sh"

count=$1
shift
status=0
out=$("$@" 2>&1) || status=$?
printf '%s\n' "$out"
[ "$status" = 0 ] || fail "$(basename "$1") failed (status $status)"
ran=$(grep -c '^\[       OK \] ' <<<"$out" || true)
[ "$ran" = "$count" ] || fail "the filter selects $ran tests that pass, not $count"
grep -qE "^\[  PASSED  \] $count tests?\.$" <<<"$out" || fail "no '[  PASSED  ] $count tests.' line"
