#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The tool's POSIX sources pass clang-tidy (the checks of .clang-tidy,
# every one an error) and cppcheck (warning, style, performance and
# portability) with no finding. platform_windows.cpp needs windows.h, which
# only the Windows builds have.
# Usage: static_analysis_check.sh SOURCE_DIR
set -euo pipefail
# shellcheck source=../test_lib.sh
source "$(dirname "$0")/../test_lib.sh"
optional_commands clang-tidy clang-tidy -- cppcheck cppcheck

src=$(realpath "$1")/src
# clang-tidy counts the warnings it suppressed in system headers on
# standard error; only what it says of our code is shown.
status=0
output=$(clang-tidy --quiet "$src/main.cpp" "$src/image_writer.cpp" "$src/platform_posix.cpp" \
    -- -std=c++20 2>&1) || status=$?
grep -vE '^[0-9]+ warnings? generated\.$' <<<"$output" || true
[ "$status" = 0 ] || problem "clang-tidy finds something in $src (status $status)"
status=0
cppcheck --enable=warning,style,performance,portability --std=c++20 --error-exitcode=1 \
    --inline-suppr --quiet "$src" || status=$?
[ "$status" = 0 ] || problem "cppcheck finds something in $src (status $status)"

finish "static analysis: clang-tidy and cppcheck find nothing in $src"
