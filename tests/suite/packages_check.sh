#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# One list of the Debian packages the suite uses, tests/suite/packages.txt,
# holds for the whole tree: .ci/run installs from it and has no list of its
# own; README's install line (the apt-get line with
# --no-install-recommends, continued over lines) names exactly its packages; and every package a
# skip can name (a require_commands or optional_commands line, a
# "(Debian package NAME)" message) and every build or test dependency the
# Debian package declares is in it.
# Usage: packages_check.sh SOURCE_DIR
set -euo pipefail
# shellcheck source=../test_lib.sh
source "$(dirname "$0")/../test_lib.sh"

cd "$1"
list=tests/suite/packages.txt
[ -f "$list" ] || fail "no $list"
mapfile -t listed < <(sed -e 's/#.*//' "$list" | awk 'NF { print $1 }' | LC_ALL=C sort)
[ ${#listed[@]} -gt 0 ] || fail "$list lists no package"
duplicated=$(printf '%s\n' "${listed[@]}" | uniq -d | paste -sd ' ')
[ -z "$duplicated" ] || problem "$list lists twice: $duplicated"
declare -A is_listed=()
for package in "${listed[@]}"; do
    is_listed[$package]=1
done

# .ci/run: from the list alone.
grep -qF "$list" .ci/run || problem ".ci/run does not install from $list"
! grep -qE '^[[:space:]]*packages=\(' .ci/run || problem ".ci/run has a list of packages of its own"

# README: one install command, its lines continued with backslashes, with
# exactly the listed packages.
mapfile -t lines < <(sed -e ':a' -e '/\\$/N; s/\\\n */ /; ta' README.md |
    grep -E '^(apt-get update && )?apt-get install -y --no-install-recommends ' || true)
if [ ${#lines[@]} -ne 1 ]; then
    problem "README.md has ${#lines[@]} lines 'apt-get install -y --no-install-recommends ...', not the one that installs every tool"
else
    readme=$(sed 's/.*--no-install-recommends //' <<<"${lines[0]}" | tr ' ' '\n' | grep . | LC_ALL=C sort)
    lacking=$(LC_ALL=C comm -23 <(printf '%s\n' "${listed[@]}") <(echo "$readme") | paste -sd ' ')
    extra=$(LC_ALL=C comm -13 <(printf '%s\n' "${listed[@]}") <(echo "$readme") | paste -sd ' ')
    [ -z "$lacking" ] || problem "README.md's install line lacks: $lacking"
    [ -z "$extra" ] || problem "README.md's install line names what $list does not: $extra"
fi

# Every package a skip can name. The library's own self-test names made-up
# ones.
named=0
# said FILE PACKAGE: FILE names PACKAGE in a skip.
said() {
    named=$((named + 1))
    [ -n "${is_listed[$2]-}" ] || problem "$1 names the package $2, which $list does not list"
}
while IFS= read -r -d '' file; do
    [ "$file" != tests/test_lib_test.sh ] || continue
    # Calls, their continued lines joined: the first word, and each after
    # "--", is a package.
    while IFS= read -r call; do
        read -ra words <<<"$call"
        next_is_package=1
        for word in "${words[@]:1}"; do
            if [ "$word" = -- ]; then
                next_is_package=1
            elif [ -n "$next_is_package" ]; then
                next_is_package=
                [[ $word == [a-z0-9]* ]] && said "$file" "$word"
            fi
        done
    done < <(sed -e ':a' -e '/\\$/N; s/\\\n//; ta' "$file" |
        grep -E '^[[:space:]]*(require|optional)_commands [^(]' | sed 's/[;|&].*//')
    while IFS= read -r package; do
        said "$file" "$package"
    done < <(grep -oE '\(Debian package [a-z0-9][a-z0-9.+-]*\)' "$file" | sed -E 's/^\(Debian package (.*)\)$/\1/')
    # The compilers binary_check_test.sh leaves rows out for: "compiled
    # NAME PACKAGE COMPILER ...".
    while IFS= read -r package; do
        said "$file" "$package"
    done < <(sed -nE 's/^[[:space:]]*(if .*&& +)?compiled [a-z0-9-]+ ([a-z0-9][a-z0-9.+-]*) [^ ]+.*$/\2/p' "$file")
done < <(find tests dist bench toolchains .ci debian CMakeLists.txt -type f -print0)

# The Debian package's dependencies, for its build and its tests, which
# its test names where they are missing.
# field FILE NAME: the value of a control file's field, its lines continued.
field() {
    awk -v name="$2" '$0 ~ "^" name ":" { on = 1; sub("^" name ":", ""); print; next }
        on && /^[ \t]/ { print; next } { on = 0 }' "$1"
}
# names: the package names of a dependency field on standard input.
names() {
    tr ',' '\n' | sed -E 's/<[^>]*>//g; s/\([^)]*\)//g; s/:native//; s/[[:space:]]//g' | grep . || true
}
for control in debian/control:Build-Depends debian/tests/control:Depends; do
    while IFS= read -r package; do
        case $package in debhelper-compat | @ | '${'*) continue ;; esac
        said "${control%%:*}" "$package"
    done < <(field "${control%%:*}" "${control#*:}" | names)
done

# The installed package's test runs the suite that the build runs, and
# needs each tool the build's tests need.
mapfile -t for_tests < <(field debian/control Build-Depends | tr ',' '\n' | grep '!nocheck' | names)
test_depends=$(field debian/tests/control Depends | names)
for package in "${for_tests[@]}"; do
    grep -qxF -- "$package" <<<"$test_depends" ||
        problem "debian/tests/control does not depend on $package, which the build's tests need (debian/control)"
done

finish "$list: ${#listed[@]} packages; .ci/run installs them, README's line names them, and the $named packages the tree's skips and the Debian package's dependencies name are among them"
