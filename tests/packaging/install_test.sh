#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installing into a prefix gives the tool, its manual page and its bash,
# zsh and fish completions where each shell looks for a vendor's, and the
# installed tool runs; the uninstall target then removes each file again.
# The prefix holds a space and a letter that is not ASCII, as a user's
# folder may.
# Usage: install_test.sh BUILD_DIR VERSION TOOL PAGE BASH ZSH FISH
#   each file as the install names it under the prefix
set -euo pipefail
# shellcheck source=../test_lib.sh
source "$(dirname "$0")/../test_lib.sh"

build=$1
version=$2
tool=$3 page=$4 bash_completion=$5
shift 2
files=("$@")
make_work_dir
own_home "$work"
prefix="$work/my präfix"
cmake --install "$build" --prefix "$prefix" >/dev/null
mapfile -t installed < <(find "$prefix" -type f)

[ -x "$prefix/$tool" ] || fail "$tool is missing or not executable"
for file in "${files[@]}"; do
    [ -f "$prefix/$file" ] || fail "$file is missing"
done
cmp -s "$prefix/$page" "$(dirname "$0")/../../man/blankvol.1" || problem "$page is not the manual page"
[ "$("$prefix/$tool" --version 2>&1)" = "blankvol version $version" ] ||
    fail "the installed blankvol does not run"
bash --norc --noprofile -c 'source "$0" && complete -p blankvol' \
    "$prefix/$bash_completion" >/dev/null ||
    fail "the installed completion does not load"
cmake --build "$build" --target uninstall >"$work/uninstall.log" 2>&1 ||
    fail "the uninstall target failed: $(cat "$work/uninstall.log")"
[ ${#installed[@]} -eq ${#files[@]} ] ||
    problem "the install made ${#installed[@]} files, not ${#files[@]}: ${installed[*]}"
left=$(find "$prefix" -type f)
[ -z "$left" ] || problem "the uninstall target leaves: $left"
finish "install: ${files[*]}, into '$prefix' and out again"
