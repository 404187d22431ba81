#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The benchmark still runs: one small round on the Release build in
# BUILD_DIR, as it is, with every probe it makes (peak memory, write calls,
# instructions) and every program it compares, where their tools are here;
# it judges no timing, but it must succeed and leave nothing in the
# directory it was given.
# Usage: smoke_check.sh BENCH BUILD_DIR    (BENCH: bench/run, or a stand-in)
set -euo pipefail
# shellcheck source=../tests/test_lib.sh
source "$(dirname "$0")/../tests/test_lib.sh"
require_commands python3 python3

bench=$1 build=$2
make_work_dir
mkdir "$work/images"
status=0
python3 "$bench" 20 "$work/images" --rounds 1 --build "$build" >"$work/out" 2>&1 || status=$?
[ "$status" -eq 0 ] || problem "the benchmark failed (status $status): $(cat "$work/out")"
[ -z "$(ls -A "$work/images")" ] || problem "the benchmark left: $(ls -A "$work/images" | paste -sd ' ')"
[ "$failures" -eq 0 ] || exit 1
# A probe or a program it could not run, for want of its tool (strace,
# GNU time, valgrind, qemu-img): a skip, which fails a run under CI.
! grep -E 'not installed|left out' "$work/out" >"$work/missing" ||
    skip "the benchmark left a probe or a program out: $(paste -sd ' ' "$work/missing")"
echo "benchmark: one round of 20 MB, every probe made, nothing left behind"
