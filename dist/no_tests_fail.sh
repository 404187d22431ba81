#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The command the shipped suites run fails where it finds no test, as a
# suite whose tests were not configured must: run on an empty build
# directory, it must end with a non-zero status and say why.
# Usage: no_tests_fail.sh CTEST_COMMAND...
set -euo pipefail
# shellcheck source=../tests/test_lib.sh
source "$(dirname "$0")/../tests/test_lib.sh"
make_work_dir
status=0
out=$("$@" --test-dir "$work" 2>&1) || status=$?
[ "$status" -ne 0 ] || fail "'$*' passes on a directory with no test: $out"
grep -q 'No tests were found' <<<"$out" || fail "'$*' fails on no test without saying so: $out"
echo "'$*' fails on a directory with no test (status $status)"
