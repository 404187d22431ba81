#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The benchmark's own checks against spoiled inputs (run_test.py), which
# python3 runs; without python3 the benchmark cannot run either, and this
# skips, naming its package. Then the same rows against a copy of the
# benchmark whose image check passes everything: they must fail there.
# Usage: run_test.sh BENCH_RUN
set -euo pipefail
here=$(dirname "$0")
# shellcheck source=../tests/test_lib.sh
source "$here/../tests/test_lib.sh"
require_commands python3 python3

bench=$1
judged_by "the benchmark as it is" "" python3 "$here/run_test.py" "$bench"
make_work_dir
sed 's/^def check_image(name, path, size):$/&\n    return/' "$bench" >"$work/run"
cmp -s "$bench" "$work/run" && fail "the benchmark has no check_image to spoil"
judged_by "an image check that passes everything" "FAIL: no image: None, not 'left no image'" \
    python3 "$here/run_test.py" "$work/run"

finish "bench checks: each fails on what it must catch, and the rows fail on a check that passes everything"
