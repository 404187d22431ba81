#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The lines that end every run, from CTest's JUnit report: each skipped test
# with its reason, each failed one with its first complaint (a test that
# could not start, timed out or crashed named as such), and the verdict, in
# which a skip is no pass; nothing without a report or after a listing; a
# report that does not add up fails; and where CI holds a true value, as
# CMake reads one, a skip the list of expected skips does not hold fails.
# Usage: verdict_check_test.sh CMAKE VERDICT_SCRIPT
set -euo pipefail
# shellcheck source=../test_lib.sh
source "$(dirname "$0")/../test_lib.sh"

cmake=$1
script=$2
make_work_dir

# testcase NAME STATUS SECONDS KIND MESSAGE OUTPUT...: one test's entry as
# CTest writes it; KIND is failure, skipped or -, for none.
testcase() {
    local name=$1 status=$2 seconds=$3 kind=$4 message=$5
    shift 5
    printf '\t<testcase name="%s" classname="%s" time="%s" status="%s">\n' "$name" "$name" "$seconds" "$status"
    [ "$kind" = - ] || printf '\t\t<%s message="%s"/>\n' "$kind" "$message"
    printf '\t\t<system-out>'
    [ $# -eq 0 ] || printf '%s\n' "$@"
    printf '</system-out>\n\t</testcase>\n'
}
# report TESTS: the report's head, counting TESTS; the entries follow on
# standard input.
report() {
    printf '<?xml version="1.0" encoding="UTF-8"?>\n<testsuite name="(empty)"\n\ttests="%s"\n' "$1"
    printf '\tfailures="0"\n\tdisabled="0"\n\tskipped="0"\n\thostname=""\n\ttime="1"\n'
    printf '\ttimestamp="2026-12-31T09:00:00"\n\t>\n'
    cat
    printf '</testsuite>\n'
}

# Each outcome, the tenth and later included.
mixed_entries() {
    testcase image.counts.one_write_call_per_mib notrun 0.01 skipped SKIP_REGULAR_EXPRESSION_MATCHED \
        '[ RUN      ] image_counts.one_write_call_per_mib' \
        '/src/tests/image_test.cpp:133: Skipped' 'strace is not installed (Debian package strace)' \
        '[  SKIPPED ] image_counts.one_write_call_per_mib (0 ms)'
    # A reason as the report escapes it, a quote among its characters.
    testcase completion.zsh notrun 0.2 skipped SKIP_RETURN_CODE=77 \
        'skipped: zsh is not installed (Debian package zsh): no &quot;zsh&quot; &amp; no &lt;zsh&gt; on PATH'
    testcase completion.bash fail 1.5 failure "" 'bash ran' 'FAIL: the first' 'FAIL: the second'
    testcase cli.cases/help fail 0.01 failure "" '[ RUN      ] cases/help' '/src/tests/cli_test.cpp:40: Failure' \
        'Expected equality of these values:' '[  FAILED  ] cases/help (1 ms)' \
        '[==========] 1 test from 1 test suite ran. (1 ms total)'
    testcase fault.added fail 0.01 failure "" '[ RUN      ] faults/added' '/src/tests/case_check.cpp:108: Failure' \
        'Failed' 'a.img is not allocated' '[  FAILED  ] faults/added (1 ms)' \
        '[==========] 1 test from 1 test suite ran. (1 ms total)'
    testcase fault.gone notrun 0 skipped "Unable to find executable" 'Unable to find executable: /gone'
    testcase fault.needs notrun 0 skipped "Fixture dependency failed" 'Failed test dependencies: fault.setup'
    testcase fault.quiet fail 0.01 failure ""
    testcase fault.matched fail 0.01 failure "Required regular expression not found. Regex=[PASSED]" 'ran nothing'
    testcase fault.slow fail 60.02 failure "" 'still going'
    testcase fault.crashed fail 0.3 failure "" '[ RUN      ] faults/crash' 'half a line'
    testcase fault.off disabled 0 - "" Disabled
    testcase 'cli.a&amp;b&lt;c&gt;&quot;d&apos;' run 0.01 - "" 'FAIL: a line that only looks like one'
}
mixed_report="Skipped, and why:
  image.counts.one_write_call_per_mib: strace is not installed (Debian package strace)
  completion.zsh: zsh is not installed (Debian package zsh): no \"zsh\" & no <zsh> on PATH
  fault.off: disabled (the test's DISABLED property)
Failed, and why:
  completion.bash: the first
  cli.cases/help: /src/tests/cli_test.cpp:40: Failure Expected equality of these values:
  fault.added: /src/tests/case_check.cpp:108: Failure a.img is not allocated
  fault.gone: could not be started: Unable to find executable
  fault.needs: could not be started: Fixture dependency failed
  fault.quiet: failed with no output
  fault.matched: Required regular expression not found. Regex=[PASSED]
  fault.slow: timed out after its 60 s
  fault.crashed: crashed or was killed: its output stops inside a test
1 passed, 9 failed, 3 skipped"
printf '%s\n' '60 fault.slow' '300 fault.crash*' >"$work/timeouts"

# verdict NAME WANT_STATUS WANT_OUTPUT [VAR=VALUE...]: the verdict on the
# report in $work/NAME.xml, with CI unset unless given.
verdict() {
    local name=$1 want_status=$2 want=$3 got status=0
    shift 3
    got=$(env -u CI "$@" "$cmake" -DREPORT="$work/$name.xml" -DTIMEOUTS="$work/timeouts" \
        -DEXPECTED_SKIPS="$work/expected" -P "$script" 2>&1) || status=$?
    [ "$status" = "$want_status" ] || problem "$name: status $status, not $want_status, with:"$'\n'"$got"
    [ "$got" = "$want" ] || problem "$name: the verdict is"$'\n'"$got"$'\n'"not"$'\n'"$want"
}
printf '%s\n' '# a comment, which matches everything: ^' '^completion\.zsh: zsh is not installed' \
    '^fault\.off: ' >"$work/expected"

mixed_entries | report 13 >"$work/mixed.xml"
verdict mixed 0 "$mixed_report"
testcase cli.cases/help run 0.01 - "" '[       OK ] cases/help (1 ms)' | report 1 >"$work/passing.xml"
verdict passing 0 "1 passed, 0 failed, 0 skipped"
verdict no-report 0 ""
report 0 </dev/null >"$work/listing.xml"
verdict listing 0 ""
# Entries lost from the report (cut short, or a test CTest did not write)
# must not leave a verdict that passes.
testcase cli.cases/help run 0.01 - "" | report 2 >"$work/short.xml"
verdict short 1 "Failed, and why:
  (the report): it counts 2 tests, but holds 1
1 passed, 1 failed, 0 skipped
CMake Error at $script:$(grep -n 'SEND_ERROR "the report does not add up"' "$script" | cut -d: -f1) (message):
  the report does not add up"

# Where CI holds a true value, a skip not on the list fails the run, naming
# the test, once the verdict is out; a skip on the list does not; and CI is
# read as CMake reads a true value, so 1 and yes count and 0 and false do
# not.
# ci_verdict NAME VALUE UNEXPECTED: under CI=VALUE the verdict on NAME's
# report fails, names UNEXPECTED (and no other test) as not expected, and
# still ends with the counts.
ci_verdict() {
    local got status=0 named
    got=$(CI=$2 "$cmake" -DREPORT="$work/$1.xml" -DEXPECTED_SKIPS="$work/expected" -P "$script" 2>&1) ||
        status=$?
    [ "$status" = 1 ] || problem "$1 under CI=$2: status $status, not 1, with:"$'\n'"$got"
    named=$(sed -n '/not expected under CI:$/,/the expected ones are listed in/p' <<<"$got" |
        sed -n 's/^ *\([a-z][^ ]*\)$/\1/p' | paste -sd ' ')
    [ "$named" = "$3" ] || problem "$1 under CI=$2: names '$named' as not expected, not '$3', in:"$'\n'"$got"
    [ "$(tail -n 1 <<<"$got")" = "${mixed_report##*$'\n'}" ] ||
        problem "$1 under CI=$2: the verdict does not end it:"$'\n'"$got"
}
for ci in true 1 yes ON; do
    ci_verdict mixed "$ci" image.counts.one_write_call_per_mib
done
for ci in false 0 no ""; do
    verdict mixed 0 "$mixed_report" CI=$ci
done
testcase completion.zsh notrun 0.2 skipped SKIP_RETURN_CODE=77 'skipped: zsh is not installed (Debian package zsh)' |
    report 1 >"$work/only-expected.xml"
verdict only-expected 0 "Skipped, and why:
  completion.zsh: zsh is not installed (Debian package zsh)
0 passed, 0 failed, 1 skipped" CI=true

finish "verdict: each skip and failure with its reason, the counts, nothing without a report; a short report and, under CI, a skip not expected fail"
