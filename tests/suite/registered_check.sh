#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Every test of the build in BUILD_DIR is registered soundly
# (registered_check.cmake), listed from a copy of the build's test files.
# Usage: registered_check.sh CMAKE CTEST BUILD_DIR
set -euo pipefail
# shellcheck source=../test_lib.sh
source "$(dirname "$0")/../test_lib.sh"

cmake=$1
check=$(dirname "$0")/registered_check.cmake
make_work_dir
build_listing "$3" "$2" --show-only=json-v1 >"$work/listing.json"
"$cmake" -DLISTING="$work/listing.json" -P "$check"
