#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# registered_check.cmake fails on listings spoiled one way a row, each with
# its message, and passes a sound one.
# Usage: registered_check_test.sh CMAKE
set -euo pipefail
# shellcheck source=../test_lib.sh
source "$(dirname "$0")/../test_lib.sh"

cmake=$1
check=$(dirname "$0")/registered_check.cmake
make_work_dir
# listing NAME TEST...: a listing of these tests, each "NAME PROPERTIES"
# with PROPERTIES as JSON.
listing() {
    local file=$work/$1.json test sep=
    shift
    printf '{"kind": "ctestInfo", "version": {"major": 1, "minor": 0}, "tests": [' >"$file"
    for test in "$@"; do
        printf '%s{"name": "%s", "command": ["true"], "properties": %s}' "$sep" "${test%% *}" "${test#* }" >>"$file"
        sep=,
    done
    printf ']}\n' >>"$file"
}
bounded='[{"name": "LABELS", "value": ["a"]}, {"name": "TIMEOUT", "value": 60.0}]'
labelled='{"name": "LABELS", "value": ["a", "self-test"]}'
listing sound "a.one $bounded" \
    "a.two [$labelled, {\"name\": \"SKIP_RETURN_CODE\", \"value\": 77}, {\"name\": \"TIMEOUT\", \"value\": 60.0}]"
judged_by sound "" "$cmake" -DLISTING="$work/sound.json" -P "$check"
listing other-skip-code "a.one $bounded" \
    "a.two [$labelled, {\"name\": \"SKIP_RETURN_CODE\", \"value\": 1}, {\"name\": \"TIMEOUT\", \"value\": 60.0}]"
judged_by other-skip-code "FAIL: a.two skips on status 1, not 77" "$cmake" -DLISTING="$work/other-skip-code.json" -P "$check"
listing unbounded "a.one $bounded" "a.two [$labelled, {\"name\": \"SKIP_RETURN_CODE\", \"value\": 77}]"
judged_by unbounded "FAIL: a.two has no time bound (TIMEOUT)" "$cmake" -DLISTING="$work/unbounded.json" -P "$check"
listing unlabelled "a.one $bounded" 'a.two [{"name": "TIMEOUT", "value": 60.0}]'
judged_by unlabelled "FAIL: a.two has not its subject, a, among its labels ()" "$cmake" -DLISTING="$work/unlabelled.json" -P "$check"
listing other-label "a.one $bounded" 'b.two [{"name": "LABELS", "value": ["a"]}, {"name": "TIMEOUT", "value": 60.0}]'
judged_by other-label "FAIL: b.two has not its subject, b, among its labels (a)" "$cmake" -DLISTING="$work/other-label.json" -P "$check"
listing none
judged_by none "lists no test" "$cmake" -DLISTING="$work/none.json" -P "$check"

finish "registration check: fails on a skip code other than 77, a test with no bound or without its subject's label, no test at all"
