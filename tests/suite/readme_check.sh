#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# tests/README.md tells the truth about a build's tests: every label the
# build registers is in its table, each label the table says release runs
# has a test, each test it names in full is registered, and each
# `ctest --preset release` line in it selects a test; and its naming rule
# holds for every file: each NAME_check.* has its self-test,
# NAME_check_test.*, beside it, and each such self-test its check. A table
# row that lost its tests, a label no one documented, or a check with no
# self-test fails here. Run from the top of the checkout.
# Usage: tests/suite/readme_check.sh PRESET
#        tests/suite/readme_check.sh --build DIR CTEST
#   With --build, lists the tests of the build in DIR, as the release
#   suite's own test does, from a copy of its test files.
set -euo pipefail
# shellcheck source=../test_lib.sh
source "$(dirname "$0")/../test_lib.sh"

readme=tests/README.md
[ -f "$readme" ] || fail "run from the top of the checkout: no $readme here"
if [ "$1" = --build ]; then
    build=$(realpath "$2") ctest=$3 listed_from="the build in $2"
    make_work_dir
    list() { build_listing "$build" "$ctest" "$@"; }
else
    preset=$1 listed_from=$1
    list() { ctest --preset "$preset" "$@"; }
fi

# selected ARGS...: how many tests ctest lists for these arguments.
selected() {
    list -N "$@" | sed -n 's/^Total Tests: \([0-9]*\)$/\1/p'
}

# The table's rows: "| `label`[, `label`] | what | where | run by |".
rows=$(grep -E '^\| `[a-z-]+`' "$readme" || true)
[ -n "$rows" ] || fail "$readme has no table of labels"
mapfile -t labels < <(cut -d'|' -f2 <<<"$rows" | grep -oE '`[a-z-]+`' | tr -d '`')
while IFS= read -r row; do
    runs_in_release=$(awk -F'|' '{ print $(NF - 1) }' <<<"$row" | grep -cw release || true)
    for label in $(cut -d'|' -f2 <<<"$row" | grep -oE '`[a-z-]+`' | tr -d '`'); do
        [ "$runs_in_release" = 0 ] || [ "$(selected -L "^$label\$")" -gt 0 ] ||
            problem "label $label has no test, though the table says release runs it"
    done
done <<<"$rows"
while IFS= read -r label; do
    [[ " ${labels[*]} " == *" $label "* ]] || problem "label $label is not in $readme's table"
done < <(list --print-labels | sed -n 's/^  \([a-z-]*\)$/\1/p')

# Whole test names in backquotes, such as `completion.fish`.
label_list=$(IFS='|' && echo "${labels[*]}")
mapfile -t names < <(grep -oE "\`($label_list)\\.[A-Za-z0-9_./]*[A-Za-z0-9_]\`" "$readme" |
    tr -d '`' | sort -u)
for name in "${names[@]}"; do
    [ "$(selected -R "^${name//./\\.}\$")" -eq 1 ] || problem "$name is not registered"
done

# Each `ctest --preset release -R '...'` or `-L ...` line, as written there.
mapfile -t lines < <(grep -E "^ctest --preset release( -[RL] ('[^']*'|[^ ']+))+( +#.*)?\$" "$readme")
[ ${#lines[@]} -gt 0 ] || problem "$readme shows no ctest --preset release line that selects tests"
for line in "${lines[@]}"; do
    args=()
    while read -r option value; do
        args+=("$option" "${value//\'/}")
    done < <(grep -oE -- "-[RL] ('[^']*'|[^ ']+)" <<<"${line%%#*}")
    [ "$(selected "${args[@]}")" -gt 0 ] || problem "$line selects no test"
done

# The naming rule, over the checkout's own files (not its builds).
mapfile -t named < <(tree_files | grep -E '(^|/)[^/]*_check[^/]*$' || true)
pairs=0
for file in "${named[@]}"; do
    base=$(basename "$file")
    if [[ $base =~ ^(.+)_check_test\.[^.]+$ ]]; then
        compgen -G "$(dirname "$file")/${BASH_REMATCH[1]}_check.*" >/dev/null ||
            problem "$file is a self-test, but no ${BASH_REMATCH[1]}_check.* is beside it"
    elif [[ $base =~ ^(.+)_check\.[^.]+$ ]]; then
        if compgen -G "$(dirname "$file")/${BASH_REMATCH[1]}_check_test.*" >/dev/null; then
            pairs=$((pairs + 1))
        else
            problem "$file is a check, but no ${BASH_REMATCH[1]}_check_test.* is beside it"
        fi
    fi
done

finish "registered in $listed_from: ${#labels[@]} labels, ${#names[@]} named tests, ${#lines[@]} ctest lines; $pairs checks, each beside its self-test"
