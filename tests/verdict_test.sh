#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The lines that end every run: each skipped test with its reason, each
# failed one with its first complaint, and the verdict, in which a skip is
# no pass and a test that could not start is a failure; on the running log,
# not the one an earlier run left, while CTest is still writing it; and
# nothing after a listing (ctest -N), which runs no test; and under CI, a
# failed run for a skip that the list of expected skips does not hold.
# Usage: verdict_test.sh CMAKE VERDICT_SCRIPT
set -euo pipefail
source "$(dirname "$0")/test_lib.sh"

cmake=$1
script=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# entry N TOTAL NAME RESULT OUTPUT...: one test's entry in CTest's log.
entry() {
    local n=$1 total=$2 name=$3 result=$4 command="\"/build/tests/$3\""
    shift 4
    [ "$result" != "not started" ] || command='""'
    printf '%s\n' "$n/$total Testing: $name" "$n/$total Test: $name" "Command: $command" \
        "Directory: /build/tests" "\"$name\" start time: Dec 26 09:06 UTC" "Output:" \
        "----------------------------------------------------------" "$@" "<end of output>" \
        "Test time =   0.01 sec" "----------------------------------------------------------"
    case $result in
    failed) echo "Test Failed." ;;
    "failed by a pattern") printf '%s\n' "Test Fail Reason:" "Error regular expression found in output." ;;
    "passed by a pattern") printf '%s\n' "Test Pass Reason:" "Skip regular expression found in output." ;;
    *) echo "Test Passed." ;;
    esac
    printf '%s\n' "\"$name\" end time: Dec 26 09:06 UTC" "\"$name\" time elapsed: 00:00:00" \
        "----------------------------------------------------------" ""
}

# A run of each outcome, numbered past 9 so that two-digit numbers count.
mixed_log() {
    entry 9 145 image.counts.one_write_call_per_mib "passed by a pattern" \
        '[ RUN      ] image_counts.one_write_call_per_mib' \
        '/src/tests/image_test.cpp:133: Skipped' 'strace is not installed (Debian package strace)' \
        '[  SKIPPED ] image_counts.one_write_call_per_mib (0 ms)'
    entry 10 145 completion.zsh passed 'skipped: zsh is not installed (Debian package zsh)'
    entry 11 145 completion.bash failed 'bash ran' 'FAIL: the first' 'FAIL: the second'
    entry 12 145 cli.cases/help failed '[ RUN      ] cases/help' '/src/tests/cli_test.cpp:40: Failure' \
        'Expected equality of these values:' '[  FAILED  ] cases/help (1 ms)'
    entry 13 145 fault.gone "not started"
    entry 14 145 fault.quiet failed
    entry 15 145 fault.matched "failed by a pattern" 'FAIL: an error pattern'
    entry 145 145 cli.cases/version passed '[       OK ] cases/version (1 ms)'
}
mixed_report="Skipped, and why:
  image.counts.one_write_call_per_mib: strace is not installed (Debian package strace)
  completion.zsh: zsh is not installed (Debian package zsh)
Failed, and why:
  completion.bash: the first
  cli.cases/help: /src/tests/cli_test.cpp:40: Failure Expected equality of these values:
  fault.gone: could not be started
  fault.quiet: failed with no output
  fault.matched: an error pattern
1 passed, 5 failed, 2 skipped"

passing_log() {
    entry 1 1 cli.cases/help passed '[       OK ] cases/help (1 ms)' 'FAIL: a line that only looks like one'
}

# check NAME EXPECTED: the report on the log in $work/$NAME/LastTest.log.
check() {
    local got
    # Outside CI, whatever this run's own setting.
    got=$(CI='' "$cmake" -DLOG="$work/$1/LastTest.log" -P "$script" 2>&1)
    [ "$got" = "$2" ] || problem "$1: the report is"$'\n'"$got"$'\n'"not"$'\n'"$2"
}

mkdir "$work/mixed" "$work/passing" "$work/no-log" "$work/listing" "$work/running" "$work/running-mixed"
mixed_log >"$work/mixed/LastTest.log"
check mixed "$mixed_report"
passing_log >"$work/passing/LastTest.log"
check passing "1 passed, 0 failed, 0 skipped"
check no-log ""
printf '%s\n' "Start testing: Dec 26 09:14 UTC" "----------------------------------------------------------" \
    "End testing: Dec 26 09:14 UTC" >"$work/listing/LastTest.log.tmp"
check listing ""
# While CTest runs, its log is LastTest.log.tmp; LastTest.log is the last run's.
mixed_log >"$work/running/LastTest.log"
passing_log >"$work/running/LastTest.log.tmp"
check running "1 passed, 0 failed, 0 skipped"
passing_log >"$work/running-mixed/LastTest.log"
mixed_log >"$work/running-mixed/LastTest.log.tmp"
check running-mixed "$mixed_report"

# Under CI=true, a skip not on the list fails the run, naming the test, and
# the verdict still ends it; a skip on the list does not.
printf '%s\n' '# a comment, which matches everything: ^' '^completion\.zsh: zsh is not installed' \
    >"$work/expected"
# check_ci NAME STATUS UNEXPECTED: the run under CI=true on $work/NAME's log
# ends with STATUS, and names UNEXPECTED (a space-separated list) as not
# expected, and no other test.
check_ci() {
    local got status=0 named
    got=$(CI=true "$cmake" -DLOG="$work/$1/LastTest.log" -DEXPECTED_SKIPS="$work/expected" \
        -P "$script" 2>&1) || status=$?
    [ "$status" = "$2" ] || problem "$1 under CI: status $status, not $2, with:"$'\n'"$got"
    named=$(sed -n '/not expected under CI:$/,/the expected ones are listed in/p' <<<"$got" |
        sed -n 's/^ *\([a-z][^ ]*\)$/\1/p' | paste -sd ' ')
    [ "$named" = "$3" ] || problem "$1 under CI: names '$named' as not expected, not '$3', in:"$'\n'"$got"
    [[ $(tail -n 1 <<<"$got") == *" passed, "*" failed, "*" skipped" ]] ||
        problem "$1 under CI: the verdict does not end it:"$'\n'"$got"
}
check_ci mixed 1 "image.counts.one_write_call_per_mib"
mkdir "$work/only-expected"
entry 1 1 completion.zsh passed 'skipped: zsh is not installed (Debian package zsh)' \
    >"$work/only-expected/LastTest.log"
check_ci only-expected 0 ""

[ "$failures" -eq 0 ] || exit 1
echo "verdict: each skip and failure with its reason, then the counts; the running log only; under CI, a skip not expected fails"
