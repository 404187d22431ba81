#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installing into a prefix gives the tool, its manual page and its bash,
# zsh and fish completions where each shell looks for a vendor's, and the
# installed tool runs; the uninstall target then removes each file again.
# The prefix holds a space and a letter that is not ASCII, as a user's
# folder may.
# Usage: install_test.sh BUILD_DIR
set -euo pipefail
source "$(dirname "$0")/../test_lib.sh"

build=$1
make_work_dir
own_home "$work"
prefix="$work/my präfix"
cmake --install "$build" --prefix "$prefix" >/dev/null
mapfile -t installed < <(find "$prefix" -type f)

[ -x "$prefix/bin/blankvol" ] || fail "bin/blankvol is missing or not executable"
[ -f "$prefix/share/man/man1/blankvol.1" ] || fail "share/man/man1/blankvol.1 is missing"
for file in share/bash-completion/completions/blankvol share/zsh/vendor-completions/_blankvol \
    share/fish/vendor_completions.d/blankvol.fish; do
    [ -f "$prefix/$file" ] || fail "$file is missing"
done
[ "$("$prefix/bin/blankvol" --version 2>&1)" = "blankvol version 1.0" ] ||
    fail "the installed blankvol does not run"
bash --norc --noprofile -c 'source "$0" && complete -p blankvol' \
    "$prefix/share/bash-completion/completions/blankvol" >/dev/null ||
    fail "the installed completion does not load"
cmake --build "$build" --target uninstall >"$work/uninstall.log" 2>&1 ||
    fail "the uninstall target failed: $(cat "$work/uninstall.log")"
[ ${#installed[@]} -eq 5 ] || problem "the install made ${#installed[@]} files, not 5: ${installed[*]}"
left=$(find "$prefix" -type f)
[ -z "$left" ] || problem "the uninstall target leaves: $left"
finish "install: bin/blankvol, its manual page and its bash, zsh and fish completions, into '$prefix' and out again"
