#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# What a run of the suite leaves behind: `record` notes what each WATCHED
# folder and the git checkout SOURCE_DIR hold (build/ aside), before the
# run; `judge`, after it, fails naming each entry that was not there
# before, and each entry of an EMPTY folder (a fresh TMPDIR the run was
# given, a folder the build keeps for the tests' work).
# Usage: left_behind_check.sh record STATE SOURCE_DIR [WATCHED...]
#        left_behind_check.sh judge STATE SOURCE_DIR [WATCHED...] [-- EMPTY...]
set -euo pipefail
# shellcheck source=../test_lib.sh
source "$(dirname "$0")/../test_lib.sh"

[ $# -ge 3 ] || fail "usage: left_behind_check.sh record|judge STATE SOURCE_DIR [WATCHED...] [-- EMPTY...]"
mode=$1 state=$2 source_dir=$3
shift 3
watched=()
while [ $# -gt 0 ] && [ "$1" != -- ]; do
    watched+=("$1")
    shift
done
[ $# -eq 0 ] || shift
empty=("$@")

# holds: one line for each entry of each watched folder and each path git
# reports in the checkout, untracked, ignored or changed, but build/.
holds() {
    local dir entry
    for dir in "${watched[@]}"; do
        [ -d "$dir" ] || continue
        while IFS= read -r -d '' entry; do
            printf '%s\t%s\n' "$dir" "${entry#./}"
        done < <(cd "$dir" && find . -mindepth 1 -maxdepth 1 -print0)
    done
    # Its own checkout, not one it lies in.
    [ "$(git -C "$source_dir" rev-parse --show-toplevel 2>/dev/null)" = "$(realpath "$source_dir")" ] ||
        fail "$source_dir is not a git checkout, so what a run leaves in it cannot be told"
    git -C "$source_dir" status --porcelain --ignored --untracked-files=all -z |
        tr '\0' '\n' | grep -vE '^!! build/' | sed 's/^/the source tree\t/' || true
}

case $mode in
record)
    holds | LC_ALL=C sort >"$state"
    ;;
judge)
    [ -f "$state" ] || fail "no record $state: run 'record' before the run"
    while IFS=$'\t' read -r where what; do
        problem "left in $where: $what"
    done < <(holds | LC_ALL=C sort | LC_ALL=C comm -13 "$state" -)
    for dir in "${empty[@]}"; do
        [ ! -d "$dir" ] || [ -z "$(ls -A "$dir")" ] ||
            problem "left in $dir, which the run must leave empty: $(ls -A "$dir" | paste -sd ' ')"
    done
    finish "nothing left behind in the source tree${watched[*]:+, ${watched[*]}}${empty[*]:+, ${empty[*]}}"
    ;;
*) fail "unknown mode $mode: record or judge" ;;
esac
