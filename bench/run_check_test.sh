#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The benchmark's own checks against spoiled inputs (run_check_test.py), which
# python3 runs; without python3 the benchmark cannot run either, and this
# skips, naming its package.
# Usage: run_check_test.sh BENCH_RUN
set -euo pipefail
source "$(dirname "$0")/../tests/test_lib.sh"
require_commands python3 python3
exec python3 "$(dirname "$0")/run_check_test.py" "$@"
