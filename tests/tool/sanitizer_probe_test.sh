#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The sanitizer build stops at what it must: a signed overflow ends the
# probe with UBSan's report however UBSAN_OPTIONS is set (the build's
# -fno-sanitize-recover does it), and a leak ends it with LeakSanitizer's
# report under the environment the tests run in.
# Usage: sanitizer_probe_test.sh PROBE
set -euo pipefail
# shellcheck source=../test_lib.sh
source "$(dirname "$0")/../test_lib.sh"
probe=$1

# stops CASE MESSAGE [ENV...]: the probe's CASE ends non-zero, saying MESSAGE.
stops() {
    local case=$1 message=$2 got status=0
    shift 2
    got=$(env "$@" "$probe" "$case" 2>&1) || status=$?
    [ "$status" != 0 ] || problem "$case: the probe ran on to status 0: $got"
    grep -qF -- "$message" <<<"$got" || problem "$case: no '$message' in: $got"
}
stops ub "runtime error: signed integer overflow" -u UBSAN_OPTIONS
stops leak "ERROR: LeakSanitizer: detected memory leaks"

finish "sanitizers: a signed overflow and a leak each stop the probe"
