#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The harness that decides pass, fail and skip is itself checked: the shell
# tests' library beside this file (a failed check fails, a skip skips, CI
# and the package's build fail where a tool is missing, its work
# directories go), and CTest's wiring (status 77 is a skip, any other
# failure a failure, and the closing lines name each skipped and failed
# test, the tenth and later included, then the verdict) in a project of its
# own that includes the real wiring.
# Usage: test_lib_test.sh CMAKE CTEST SOURCE_DIR
set -euo pipefail
# Not the library under test: its own failure counting judges this test.
wrong=0
not_checked=()
problem() {
    echo "FAIL: $*" >&2
    wrong=$((wrong + 1))
}
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

cmake=$1
ctest=$2
source_dir=$3
lib=$source_dir/tests/test_lib.sh
work=$(mktemp -d)
trap '[ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT

# outcome NAME WANT_STATUS WANT_OUTPUT [VAR=VALUE...] -- SCRIPT: runs SCRIPT
# in bash after sourcing the library, with CI and BLANKVOL_REQUIRE_TOOLS
# unset unless given, and compares its status and its whole output.
outcome() {
    local name=$1 want_status=$2 want_output=$3 got status=0
    shift 3
    local settings=()
    while [ "$1" != -- ]; do
        settings+=("$1")
        shift
    done
    got=$(env -u CI -u BLANKVOL_REQUIRE_TOOLS "${settings[@]}" \
        bash -c "source \"\$0\"; $2" "$lib" 2>&1) || status=$?
    [ "$status" = "$want_status" ] || problem "$name: status $status, not $want_status"
    [ "$got" = "$want_output" ] || problem "$name: output"$'\n'"$got"$'\n'"not"$'\n'"$want_output"
}

outcome "two problems" 1 $'FAIL: a\nFAIL: b\n2\nFAIL: 2 of the checks failed (the test ended with status 0)' \
    -- 'problem a; problem b; echo "$failures"'
outcome "fail" 1 "FAIL: broken" -- 'fail broken; echo went on'
outcome "skip" 77 "skipped: no tool" -- 'skip "no tool"; echo went on'
# Whether CI allows a skip is the verdict's to say, not the test's.
outcome "skip under CI" 77 "skipped: no tool" CI=true -- 'skip "no tool"'
outcome "a missing command" 77 "skipped: no-such-command-here is not installed (Debian package pkg)" \
    -- 'require_commands pkg sh no-such-command-here; echo went on'
outcome "a missing command the package declares" 1 \
    "FAIL: no-such-command-here is not installed (Debian package pkg), which the package declares" \
    BLANKVOL_REQUIRE_TOOLS=1 -- 'require_commands pkg no-such-command-here'
outcome "commands present" 0 "went on" BLANKVOL_REQUIRE_TOOLS=1 -- 'require_commands pkg sh env; echo went on'
outcome "every missing command named" 77 \
    "skipped: no-such-one is not installed (Debian package a); no-such-two is not installed (Debian package b)" \
    -- 'require_commands a sh no-such-one -- b no-such-two env; echo went on'
outcome "rows left out" 77 "skipped: left out: the armhf rows; the i686 rows (the other checks passed)" \
    -- 'left_out "the armhf rows"; left_out "the i686 rows"; finish "all held"; echo went on'
outcome "rows left out under CI" 77 "skipped: left out: the armhf rows (the other checks passed)" \
    CI=true -- 'left_out "the armhf rows"; finish "all held"'
outcome "rows left out and a failure" 1 "FAIL: broken" \
    -- 'left_out "the armhf rows"; problem broken; finish "all held"'
outcome "nothing left out" 0 "all held" -- 'finish "all held"'
# A failed check fails the test however it ends: without its last line, in
# a skip, or in a pass; and the work directory goes with it.
outcome "a problem, then a plain end" 1 $'FAIL: broken\nFAIL: 1 of the checks failed (the test ended with status 0)' \
    -- 'problem broken; echo "$failures" >/dev/null'
outcome "a problem, then a skip" 1 $'FAIL: broken\nskipped: no tool\nFAIL: 1 of the checks failed (the test ended with status 77)' \
    -- 'problem broken; skip "no tool"'
outcome "a problem, then exit 0" 1 $'FAIL: broken\nFAIL: 1 of the checks failed (the test ended with status 0)' \
    -- 'problem broken; exit 0'
outcome "a command failing under set -e is named" 1 "FAIL: line 1 of test_lib.sh: 'false' failed (status 1)" \
    -- 'set -e; false; echo went on'
# Each directory make_work_dir made, in TMPDIR or in the parent named, goes.
mkdir "$work/parent"
outcome "the work directories are removed" 0 "made" TMPDIR="$work" \
    -- 'make_work_dir; [ -d "$work" ] && printf "%s\n" "$work" >"$TMPDIR/made-dirs" &&
        make_work_dir "$TMPDIR/parent" && [ -d "$work" ] && printf "%s\n" "$work" >>"$TMPDIR/made-dirs" && echo made'
mapfile -t made_dirs <"$work/made-dirs" || true
[ ${#made_dirs[@]} = 2 ] || problem "make_work_dir made ${#made_dirs[@]} directories, not 2: ${made_dirs[*]}"
[[ ${made_dirs[1]-} == "$work/parent/"* ]] || problem "make_work_dir PARENT made '${made_dirs[1]-}', not one in $work/parent"
for made_dir in "${made_dirs[@]}"; do
    [ ! -e "$made_dir" ] || problem "make_work_dir's directory '$made_dir' is left"
done
outcome "an optional command" 77 "skipped: no-such-command-here is not installed (Debian package pkg)" \
    BLANKVOL_REQUIRE_TOOLS=1 -- 'optional_commands pkg no-such-command-here'

# judged_by, the one helper behind every self-test's rows: a row passes
# only where the check fails with status 1 and says what the row names, or,
# for a sound input, passes.
trap_line() { printf 'FAIL: 1 of the checks failed (the test ended with status %s)' "$1"; }
outcome "judged_by: caught as named" 0 "" -- 'judged_by row broken sh -c "echo FAIL: broken; exit 1"'
outcome "judged_by: caught for another reason" 1 $'FAIL: row: no \'broken\' among:\nFAIL: other\n'"$(trap_line 0)" \
    -- 'judged_by row broken sh -c "echo FAIL: other; exit 1"'
outcome "judged_by: not caught" 1 $'FAIL: row: status 0, not 1: FAIL: broken\n'"$(trap_line 0)" \
    -- 'judged_by row broken sh -c "echo FAIL: broken"'
outcome "judged_by: a skip is not caught" 1 $'FAIL: row: status 77, not 1: skipped: broken\n'"$(trap_line 0)" \
    -- 'judged_by row broken sh -c "echo skipped: broken; exit 77"'
outcome "judged_by: a sound input passes" 0 "" -- 'judged_by row "" true'
outcome "skipped_by: skipped as named" 0 "" -- 'skipped_by row "no tool" sh -c "echo skipped: no tool; exit 77"'
outcome "skipped_by: skipped for another reason" 1 $'FAIL: row: no \'skipped: no tool\' among:\nskipped: other\n'"$(trap_line 0)" \
    -- 'skipped_by row "no tool" sh -c "echo skipped: other; exit 77"'
outcome "skipped_by: failed instead" 1 $'FAIL: row: status 1, not 77 (a skip): skipped: no tool\n'"$(trap_line 0)" \
    -- 'skipped_by row "no tool" sh -c "echo skipped: no tool; exit 1"'
outcome "judged_here: the check passes" 0 "went on" -- 'judged_here true; echo went on'
outcome "judged_here: the check skips" 77 "skipped: the check skips here, so it cannot be shown failing: no user" \
    -- 'judged_here sh -c "echo skipped: no user; exit 77"; echo went on'
outcome "judged_here: the check fails" 1 $'FAIL: the check fails on a sound input (status 1): FAIL: broken' \
    -- 'judged_here sh -c "echo FAIL: broken; exit 1"; echo went on'
outcome "judged_by: a sound input failed" 1 $'FAIL: row: status 1: no\n'"$(trap_line 0)" \
    -- 'judged_by row "" sh -c "echo no; exit 1"'

# Where /dev/null is a plain file (a bare chroot), every test would write
# one under /dev: the library skips. A private mount namespace shows it one.
if command -v unshare >/dev/null && command -v mount >/dev/null &&
    unshare --mount --map-root-user true 2>/dev/null; then
    : >"$work/not-a-device"
    got=$(env -u CI unshare --mount --map-root-user bash -c \
        'mount --bind "$1" /dev/null && source "$0"; echo went on' "$lib" "$work/not-a-device" 2>&1) &&
        status=0 || status=$?
    [ "$status" = 77 ] && [ "$got" = "skipped: /dev/null is not a character device" ] ||
        problem "/dev/null a plain file: status $status, output: $got"
else
    not_checked+=("a plain /dev/null (no user namespace here, or no mount: Debian package mount)")
fi

# The wiring, through CTest itself: thirteen tests, the tenth skipping in
# the shell tests' way, the eleventh in GoogleTest's, the twelfth failing
# as a shell test and the last running past its bound, so the lists must
# name tests numbered past 9, a failure must stay one, a timeout is named,
# and the verdict, read from the run's JUnit report, must end what CTest
# writes on standard output; a later run without a report gets none.
project=$work/wiring
mkdir -p "$project"
# cmake_quote TEXT: TEXT as one quoted CMake argument, read back as it is.
cmake_quote() {
    local text=${1//\\/\\\\}
    text=${text//\"/\\\"}
    printf '"%s"' "${text//\$/\\\$}"
}
printf '%s\n' '#!/bin/sh' "echo 'skipped: no probe tool here'" 'exit 77' >"$project/skips.sh"
printf '%s\n' '#!/bin/sh' "echo 'FAIL: probe broken'" 'exit 1' >"$project/fails.sh"
chmod +x "$project/skips.sh" "$project/fails.sh"
cat >"$project/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.25)
project(wiring NONE)
enable_testing()
include($(cmake_quote "$source_dir/tests/suite/ctest_wiring.cmake"))
foreach(n RANGE 1 9)
    shell_test(probe.passes_\${n} 60 true)
endforeach()
shell_test(probe.skips 60 $(cmake_quote "$project/skips.sh"))
add_test(NAME probe.gtest_skips COMMAND sh -c "echo 'probe.cpp:1: Skipped'; echo 'no probe device'; echo '[  SKIPPED ] probe'")
set_tests_properties(probe.gtest_skips PROPERTIES SKIP_REGULAR_EXPRESSION "\\\\[  SKIPPED \\\\]")
shell_test(probe.fails 60 $(cmake_quote "$project/fails.sh"))
shell_test(probe.slow 1 sleep 30)
CMAKE
"$cmake" -S "$project" -B "$project/build" >"$work/configure.log" 2>&1 ||
    fail "the wiring project does not configure: $(cat "$work/configure.log")"
status=0
# Outside CI, whatever this run's own setting: its skips are not CI's.
got=$(cd "$project/build" && env -u CI "$ctest" --output-junit Testing/junit.xml 2>/dev/null) || status=$?
[ "$status" = 8 ] || problem "the wiring: ctest's status is $status, not 8 (a failure passed the run?)"
grep -qE '^ *[0-9]+/13 Test +#10: probe\.skips .*\*\*\*Skipped' <<<"$got" ||
    problem "the wiring: status 77 is not reported as a skip"
grep -qE '^ *[0-9]+/13 Test +#12: probe\.fails .*\*\*\*Failed' <<<"$got" ||
    problem "the wiring: status 1 is not reported as a failure"
# The closing lines are the verdict's own over this run's report and its
# tests' bounds (what it prints is the verdict's self-test's to judge): so
# each outcome reached the report, and the bounds reached the verdict.
want=$(env -u CI "$cmake" -DREPORT="$project/build/Testing/junit.xml" -DTIMEOUTS="$project/build/test-timeouts.txt" \
    -P "$source_dir/tests/suite/verdict_check.cmake" 2>&1) || true
[ "$(tail -n 1 <<<"$want")" = "9 passed, 2 failed, 2 skipped" ] ||
    problem "the wiring's report does not hold 9 passes, 2 failures and 2 skips: $want"
grep -qF "probe.slow: timed out after its 1 s" <<<"$want" || problem "the wiring's verdict names no bound: $want"
[ "$(tail -n "$(wc -l <<<"$want")" <<<"$got")" = "$want" ] ||
    problem "the wiring's run does not end with its verdict"$'\n'"$want"$'\n'"in:"$'\n'"$got"
status=0
got=$(cd "$project/build" && env -u CI "$ctest" -R 'passes_1$' 2>/dev/null) || status=$?
[ "$status" = 0 ] || problem "the wiring: a passing run without a report has status $status"
! grep -qE '[0-9]+ passed, [0-9]+ failed' <<<"$got" ||
    problem "the wiring: a run without a report ends with an old verdict:"$'\n'"$got"

[ "$wrong" = 0 ] || exit 1
# The package's build and its installed-package test require every tool
# the package declares; they look for this line to show that the setting
# reached the tests, which a check left out here does not change.
[ "${BLANKVOL_REQUIRE_TOOLS:-}" != 1 ] || echo "every declared tool is required here (BLANKVOL_REQUIRE_TOOLS=1)"
if [ ${#not_checked[@]} -gt 0 ]; then
    echo "skipped: left out: ${not_checked[*]} (the other checks passed)"
    exit 77
fi
echo "harness: the library's checks, skips, required tools and work directories; CTest's skip wiring and list"
