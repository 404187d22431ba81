#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# install_check.sh fails on an unpacked archive whose README's blocks are
# spoiled, one way a row, each in the shell it fails in.
# Usage: install_check_test.sh DIR    (an unpacked Linux archive)
set -euo pipefail
here=$(realpath "$(dirname "$0")")
# shellcheck source=../tests/test_lib.sh
source "$here/../tests/test_lib.sh"

archive=$(realpath "$1")
make_work_dir
chmod 755 "$work"
judged_here "$here/install_check.sh" "$archive"

# spoiled NAME SHELL PERL MESSAGE: the archive with PERL run on its README
# (perl -0pe, the whole file at once) fails in SHELL with MESSAGE.
spoiled() {
    cp -R "$archive" "$work/$1"
    perl -0pi -e "$3" "$work/$1/README.md"
    cmp -s "$archive/README.md" "$work/$1/README.md" && fail "$1: '$3' changes nothing"
    judged_by "$1" "$4" "$here/install_check.sh" "$work/$1" "$2"
}
spoiled fish-uninstall-in-sh fish 's/(```fish uninstall-fish\n).*?```/$1if [ -f ~\/.bashrc ]; then\n    true\nfi\n```/s' \
    "(fish-later-uninstall) the shell did not finish what was typed"
spoiled zsh-glob-no-match zsh 's|    ~/.zcompdump\n|    ~/.zcompdump*\n|' \
    "zsh: no matches found: "
spoiled zsh-comment-first zsh 's/(```sh install\n)/$1# install\n/' "zsh: command not found: #"
spoiled bashrc-only bash 's/for rc in ~\/.bashrc "\$login"; do/for rc in ~\/.bashrc; do/' \
    "(bash-bash-later-new-login) blankvol --version:"
spoiled empty-folders-left bash 's/\nrmdir -p [^\n]*\n[^\n]*\n```/\n```/' \
    "(bash) the uninstall leaves empty folders it made:"
spoiled bash-line-left bash 's/(```sh uninstall\n(?:[^\n]*\n){4})for rc in[^`]*?done\n/$1/' \
    "(bash) the uninstall leaves what names blankvol: .bashrc .profile"
spoiled added-twice bash 's/    grep -qs .completions\/blankvol. "\$rc" \|\|\n//' \
    "(bash) pasted again, the blocks change the startup files:"
spoiled no-fpath zsh 's/fpath=\(~\/.local\/share\/zsh\/site-functions \$fpath\); //' \
    "'blankvol --f<Tab>' gives 'blankvol --f', not"
spoiled fish-leftover fish 's| ~/.local/share/fish/generated_completions/blankvol.fish||g' \
    "(fish) the uninstall leaves what names blankvol: .local/share/fish/generated_completions/blankvol.fish"
spoiled prose-path bash 's|`~/.config/fish/completions`|`~/.config//completions`|' \
    "README.md's prose names ~/.config//completions, which none of its blocks uses"
# A block that did its job ends with status 0, which a prompt shows.
spoiled uninstall-status bash 's/ 2>\/dev\/null \|\| true\n```/ 2>\/dev\/null\n```/' \
    "(bash-later-uninstall) the uninstall block ends with status 1"
spoiled fish-again-status fish 's/fish_add_path ~\/.local\/bin; or contains [^\n]*/fish_add_path ~\/.local\/bin/' \
    "(fish-again) the fish block ends with status 1"

finish "install check: fails on sh in fish, a zsh glob that matches nothing, a comment line, bash lines a login shell does not read, empty folders or lines left, lines added twice, no zsh fpath, fish's file left, a block ending with a failed status"
