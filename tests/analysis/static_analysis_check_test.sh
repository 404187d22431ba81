#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# static_analysis_check.sh passes the tree and fails on copies of it spoiled for
# each analyser: an else after a return (clang-tidy) and a read past an
# array's end (cppcheck).
# Usage: static_analysis_check_test.sh SOURCE_DIR
set -euo pipefail
# shellcheck source=../test_lib.sh
source "$(dirname "$0")/../test_lib.sh"
optional_commands clang-tidy clang-tidy -- cppcheck cppcheck

here=$(realpath "$(dirname "$0")")
source_dir=$(realpath "$1")
make_work_dir

"$here/static_analysis_check.sh" "$source_dir" >"$work/tree.log" 2>&1 ||
    problem "the tree fails static analysis: $(cat "$work/tree.log")"

# spoiled NAME MESSAGE CODE: a copy of the tree whose image_writer.cpp ends
# with CODE fails with MESSAGE among its lines.
spoiled() {
    local copy=$work/$1
    mkdir -p "$copy"
    cp -r "$source_dir/src" "$source_dir/.clang-tidy" "$copy/"
    printf '%s\n' "$3" >>"$copy/src/image_writer.cpp"
    judged_by "$1" "$2" "$here/static_analysis_check.sh" "$copy"
}
spoiled else-after-return "clang-tidy finds something" \
    'int spoiled_sign(int x) { if (x > 0) { return 1; } else { return 0; } }'
spoiled past-the-end "cppcheck finds something" \
    'int spoiled_read() { int values[2] = {1, 2}; return values[2]; }'

finish "static analysis: the tree passes; each analyser fails the copy spoiled for it"
