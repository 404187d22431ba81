#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Every part tests/README.md describes is registered in a build: each part
# (the `PART.` in a heading) has a test, each test named there exists, and
# each "run this part alone" line selects at least one test. A test that is
# never registered never fails, so this is what notices one dropped.
# Counts nothing beyond that. Run from the top of the checkout.
# Usage: tests/parts_registered.sh PRESET
#        tests/parts_registered.sh --build DIR CTEST
#   With --build, lists the tests of the build in DIR, as the release
#   suite's own test does, from a copy of its test files: a listing in DIR
#   would write CTest's log there, in place of the log of the run it is
#   part of.
set -euo pipefail
source "$(dirname "$0")/test_lib.sh"

readme=tests/README.md
[ -f "$readme" ] || fail "run from the top of the checkout: no $readme here"
if [ "$1" = --build ]; then
    build=$(realpath "$2") ctest=$3 listed_from="the build in $2"
    make_work_dir
    (cd "$build" && find . -name CTestTestfile.cmake -exec cp --parents {} "$work" \;)
    list() { "$ctest" --test-dir "$work" -N "$@"; }
else
    preset=$1 listed_from=$1
    list() { ctest --preset "$preset" -N "$@"; }
fi

# selected ARGS...: how many tests ctest lists for these arguments.
selected() {
    list "$@" | sed -n 's/^Total Tests: \([0-9]*\)$/\1/p'
}

mapfile -t parts < <(sed -nE 's/^## .*\(`([a-z]+)\.`\)$/\1/p' "$readme")
[ ${#parts[@]} -gt 0 ] || fail "$readme names no part"
for part in "${parts[@]}"; do
    [ "$(selected -R "^$part\\.")" -gt 0 ] || problem "part $part. has no test registered"
done

# Whole test names in backquotes, such as `completion.fish`.
part_list=$(IFS='|' && echo "${parts[*]}")
mapfile -t names < <(grep -oE "\`($part_list)\\.[A-Za-z0-9_./]*[A-Za-z0-9_]\`" "$readme" |
    tr -d '`' | sort -u)
for name in "${names[@]}"; do
    [ "$(selected -R "^${name//./\\.}\$")" -eq 1 ] || problem "$name is not registered"
done

# Each `ctest --preset release -R '...'` line, as written there.
mapfile -t lines < <(grep -E "^ctest --preset release( -R '[^']*')+\$" "$readme")
[ ${#lines[@]} -ge ${#parts[@]} ] || problem "fewer ctest lines than parts in $readme"
for line in "${lines[@]}"; do
    mapfile -t regexes < <(grep -oE "'[^']*'" <<<"$line" | tr -d "'")
    args=()
    for regex in "${regexes[@]}"; do
        args+=(-R "$regex")
    done
    [ "$(selected "${args[@]}")" -gt 0 ] || problem "$line selects no test"
done

finish "registered in $listed_from: ${#parts[@]} parts (${parts[*]}), ${#names[@]} named tests, ${#lines[@]} ctest lines"
