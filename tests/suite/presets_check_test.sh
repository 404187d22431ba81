#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# presets_check.cmake fails on copies of CMakePresets.json spoiled one way
# a row, each with its message, and passes the real one.
# Usage: presets_check_test.sh CMAKE SOURCE_DIR
set -euo pipefail
# shellcheck source=../test_lib.sh
source "$(dirname "$0")/../test_lib.sh"

cmake=$1
source_dir=$2
check=$source_dir/tests/suite/presets_check.cmake
make_work_dir
# The spoiling, with CMake's own JSON: OP on the preset NAME of KIND.
cat >"$work/spoil.cmake" <<'CMAKE'
file(READ "${IN}" json)
string(JSON count LENGTH "${json}" ${KIND})
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
    string(JSON name GET "${json}" ${KIND} ${i} name)
    if(name STREQUAL NAME)
        set(at ${i})
    endif()
endforeach()
if(OP STREQUAL drop-test-step)
    string(JSON steps LENGTH "${json}" ${KIND} ${at} steps)
    math(EXPR step "${steps} - 1")
    string(JSON json REMOVE "${json}" ${KIND} ${at} steps ${step})
elseif(OP STREQUAL drop)
    string(JSON json REMOVE "${json}" ${KIND} ${at})
elseif(OP STREQUAL drop-key)
    string(JSON json REMOVE "${json}" ${KIND} ${at} ${KEY})
elseif(OP STREQUAL set)
    string(JSON json SET "${json}" ${KIND} ${at} ${KEY} "${VALUE}")
endif()
file(WRITE "${OUT}" "${json}")
CMAKE

judged_here "$cmake" -DPRESETS="$source_dir/CMakePresets.json" -P "$check"

# spoiled NAME MESSAGE OP KIND PRESET [KEY [VALUE]]
spoiled() {
    "$cmake" -DIN="$source_dir/CMakePresets.json" -DOUT="$work/$1.json" -DOP="$3" -DKIND="$4" \
        -DNAME="$5" -DKEY="${6:-}" -DVALUE="${7:-}" -P "$work/spoil.cmake"
    cmp -s "$source_dir/CMakePresets.json" "$work/$1.json" && fail "$1: the spoiling changes nothing"
    judged_by "$1" "$2" "$cmake" -DPRESETS="$work/$1.json" -P "$check"
}
spoiled no-test-step "FAIL: workflow preset asan has no test step" drop-test-step workflowPresets asan
spoiled no-workflow "FAIL: test preset armel is in no workflow preset of its name" drop workflowPresets armel
spoiled another-build "FAIL: workflow preset windows-x86_64 does not configure, build and test windows-x86_64 in turn" \
    set workflowPresets windows-x86_64 'steps;1' '{"type": "build", "name": "release"}'
spoiled empty-run-passes "FAIL: test preset riscv64 lets a run that finds no test pass (noTestsAction is 'ignore')" \
    set testPresets riscv64 execution '{"noTestsAction": "ignore"}'
spoiled no-junit "FAIL: test preset release writes no JUnit report to Testing/junit.xml" \
    drop-key testPresets base 'output;outputJUnitFile'
spoiled no-test-preset "FAIL: configure preset musl has no test preset, and its name does not say it is not run" \
    drop testPresets musl

finish "presets check: fails on a workflow without its test step or its test preset, one that builds another build, an empty run passing, no JUnit report, a build left untested"
