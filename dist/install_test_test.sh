#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# install_test.sh fails on an unpacked archive whose README's steps are
# spoiled, one way a row.
# Usage: install_test_test.sh DIR    (an unpacked Linux archive)
set -euo pipefail
here=$(realpath "$(dirname "$0")")
source "$here/../tests/test_lib.sh"

archive=$(realpath "$1")
make_work_dir
chmod 755 "$work"

judged_here "$here/install_test.sh" "$archive"

# spoiled NAME SED MESSAGE: the archive with SED run on its README fails
# with MESSAGE.
spoiled() {
    cp -R "$archive" "$work/$1"
    sed -i -E "$2" "$work/$1/README.md"
    cmp -s "$archive/README.md" "$work/$1/README.md" && fail "$1: '$2' changes nothing"
    judged_by "$1" "$3" "$here/install_test.sh" "$work/$1"
}
spoiled no-fpath '/^fpath=/d' "(zsh) 'blankvol --f<Tab>' gives 'blankvol --f', not"
spoiled no-bash-path '/^export PATH=/d' "(bash) blankvol --version"
spoiled no-bash-completion '/completions\/blankvol \] && \. /d' "(bash) 'blankvol --f<Tab>' gives"
spoiled fish-leftover 's| ~/.local/share/fish/generated_completions/blankvol.fish||' \
    "the uninstall leaves under HOME: .local/share/fish/generated_completions/blankvol.fish"

finish "install check: fails on a README without zsh's fpath, bash's PATH or its completion line, or whose uninstall leaves fish's file"
