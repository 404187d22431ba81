#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# ci_verdict_check.cmake, CI's verdict over its steps, fails on logs spoiled one
# way a row, each with its message, and passes sound ones, printing each
# step's closing lines.
# Usage: ci_verdict_check_test.sh CMAKE SOURCE_DIR
set -euo pipefail
# shellcheck source=../test_lib.sh
source "$(dirname "$0")/../test_lib.sh"

cmake=$1
script=$2/tests/suite/ci_verdict_check.cmake
make_work_dir

closing='Skipped, and why:
  image.counts.peak: the sanitizers'"'"' own memory is counted; so it varies
177 passed, 0 failed, 1 skipped'
# steps DIR NAME:STATUS[:LOG]...: a log directory holding those steps; LOG
# is the log's text (the closing lines above where none is given), and a
# STATUS of "-" leaves no status file.
steps() {
    local dir=$work/$1 entry name status text
    shift
    mkdir "$dir"
    for entry in "$@"; do
        IFS=: read -r name status text <<<"$entry"
        printf 'building...\n%s\n' "${text:-$closing}" >"$dir/$name.log"
        [ "$status" = - ] || echo "$status 12" >"$dir/$name.status"
    done
}
# verdict NAME STEPS TESTED: the verdict over the log directory NAME.
verdict() {
    "$cmake" -DLOGS="$work/$1" -DSTEPS="$2" -DTESTED="$3" -P "$script"
}
all="release;asan;user-run;cross-package"
tested="release;asan;user-run"

steps sound release:0 asan:0 user-run:0 cross-package:0:'arm64 package built'
judged_by sound "" verdict sound "$all" "$tested"
got=$(verdict sound "$all" "$tested" 2>&1)
grep -qxF '== asan: passed in 12 s' <<<"$got" || problem "sound: no line for asan in: $got"
grep -qF "$closing" <<<"$got" || problem "sound: the closing lines are not shown whole in: $got"

steps user-failed release:0 asan:0 user-run:1 cross-package:0
judged_by user-failed "== user-run: FAILED (status 1) in 12 s" verdict user-failed "$all" "$tested"
steps cross-failed release:0 asan:0 user-run:0 cross-package:2:'dpkg-buildpackage failed'
judged_by cross-failed "failed: cross-package" verdict cross-failed "$all" "$tested"
steps no-status release:0 asan:- user-run:0 cross-package:0
judged_by no-status "== asan: FAILED: it left no status" verdict no-status "$all" "$tested"
steps no-tests release:0 asan:0:'built, no test step' user-run:0 cross-package:0
judged_by no-tests "== asan: FAILED: it ran no test: its log has no verdict, although its status is 0" \
    verdict no-tests "$all" "$tested"
steps none-passed release:0 asan:0:'0 passed, 0 failed, 3 skipped' user-run:0 cross-package:0
judged_by none-passed "== asan: FAILED: it ran no test that passed: 0 passed, 0 failed, 3 skipped" \
    verdict none-passed "$all" "$tested"
steps failure-hidden release:0 asan:0:'170 passed, 2 failed, 0 skipped' user-run:0 cross-package:0
judged_by failure-hidden "== asan: FAILED: a suite failed: 170 passed, 2 failed, 0 skipped" \
    verdict failure-hidden "$all" "$tested"
steps release-not-first release:0 asan:0 user-run:0 cross-package:0
judged_by release-not-first "== the first step is asan, not release" \
    verdict release-not-first "asan;release;user-run;cross-package" "$tested"
steps not-run release:0 user-run:0 cross-package:0
judged_by not-run "== test preset asan was not run" verdict not-run "release;user-run;cross-package" "$tested"
steps nothing-tested release:0 asan:0 user-run:0 cross-package:0
judged_by nothing-tested "== no step is named as running tests" verdict nothing-tested "$all" ""

finish "CI verdict: fails on a failed step, one with no status, one that ran no test or hid a failure, release not first, a test preset not run"
