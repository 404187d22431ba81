#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installing into a prefix gives the tool, its manual page and its bash,
# zsh and fish completions where each shell looks for a vendor's, and the
# installed tool runs.
# Usage: install_test.sh BUILD_DIR
set -euo pipefail
source "$(dirname "$0")/test_lib.sh"

build=$1
make_work_dir
own_home "$work"
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null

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
echo "install: bin/blankvol, its manual page and its bash, zsh and fish completions"
