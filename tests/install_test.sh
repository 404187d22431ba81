#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installing into a prefix gives the tool, its manual page and its bash
# completion, and the installed tool runs.
# Usage: install_test.sh BUILD_DIR
set -euo pipefail
source "$(dirname "$0")/test_lib.sh"

build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

[ -x "$prefix/bin/blankvol" ] || fail "bin/blankvol is missing or not executable"
[ -f "$prefix/share/man/man1/blankvol.1" ] || fail "share/man/man1/blankvol.1 is missing"
[ -f "$prefix/share/bash-completion/completions/blankvol" ] ||
    fail "share/bash-completion/completions/blankvol is missing"
[ "$("$prefix/bin/blankvol" --version 2>&1)" = "blankvol version 1.0" ] ||
    fail "the installed blankvol does not run"
bash --norc --noprofile -c 'source "$0" && complete -p blankvol' \
    "$prefix/share/bash-completion/completions/blankvol" >/dev/null ||
    fail "the installed completion does not load"
echo "install: bin/blankvol, share/man/man1/blankvol.1, share/bash-completion/completions/blankvol"
