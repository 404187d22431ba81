#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A suite configured to judge an installed blankvol judges it, not this
# tree: every installed file (the tool, its manual page, its completions)
# is what some test is given, no test is given the tree's copy of one or
# the tool just built, and the C++ tests run the installed tool.
# Usage: judges_installed_test.sh PREFIX SOURCE_DIR BUILD_DIR CTEST FILE...
#   each FILE as the install names it under PREFIX
set -euo pipefail
# shellcheck source=../test_lib.sh
source "$(dirname "$0")/../test_lib.sh"

prefix=$1
source_dir=$2
build_dir=$3
ctest=$4
shift 4
require_commands python3 python3

# Debian's packaging compresses the manual page.
installed=()
for file in "$@"; do
    [ -e "$prefix/$file" ] || [ ! -e "$prefix/$file.gz" ] || file+=.gz
    installed+=("$prefix/$file")
done

# Each test's command, one word a line.
make_work_dir
words=$(build_listing "$build_dir" "$ctest" --show-only=json-v1 | python3 -c '
import json, sys
for test in json.load(sys.stdin)["tests"]:
    print("\n".join(test.get("command", [])))')
for file in "${installed[@]}"; do
    [ -e "$file" ] || problem "$file is not installed"
    grep -qxF -- "$file" <<<"$words" || problem "no test is given $file"
done
for file in "$source_dir"/man/* "$source_dir"/completion/* "$build_dir/blankvol"; do
    ! grep -qxF -- "$file" <<<"$words" || problem "a test is given $file, not the installed one"
done
# The C++ tests name the tool they run at build time.
mapfile -t programs < <(grep -xE '.*/blankvol_[a-z]+_tests' <<<"$words" | sort -u)
[ ${#programs[@]} -gt 0 ] || problem "no C++ test is registered"
for program in "${programs[@]}"; do
    grep -qaF -- "blankvol under test: $prefix/bin/blankvol" "$program" || problem "$program does not run $prefix/bin/blankvol"
done

finish "judged: ${installed[*]}, by ${#programs[@]} C++ test programs and the shell tests"
