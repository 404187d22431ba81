#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installing a Windows build into a folder gives what the zip holds of the
# build: blankvol.exe, README.md and LICENSE as the tree has them, and the
# manual page as plain ASCII text, blankvol.txt; and nothing else.
# Usage: windows_install_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
# shellcheck source=../test_lib.sh
source "$(dirname "$0")/../test_lib.sh"
require_commands file file

build=$1 source_dir=$2
make_work_dir
folder="$work/Program Files/blankvol"
cmake --install "$build" --prefix "$folder" >"$work/install.log" 2>&1 ||
    fail "cmake --install failed: $(cat "$work/install.log")"
got=$(cd "$folder" && find . -type f -printf '%P\n' | LC_ALL=C sort | paste -sd ' ')
[ "$got" = "LICENSE README.md blankvol.exe blankvol.txt" ] ||
    problem "the install holds '$got', not 'LICENSE README.md blankvol.exe blankvol.txt'"
for text in README.md LICENSE; do
    cmp -s "$folder/$text" "$source_dir/$text" || problem "the installed $text is not the tree's"
done
[[ $(file -b "$folder/blankvol.exe" 2>/dev/null) == PE32+* ]] || problem "the installed blankvol.exe is not a PE32+ program"
grep -q '^NAME' "$folder/blankvol.txt" 2>/dev/null && ! LC_ALL=C grep -q '[^[:print:][:space:]]' "$folder/blankvol.txt" ||
    problem "the installed blankvol.txt is not the manual page as ASCII text"
finish "windows install: blankvol.exe, README.md, LICENSE and blankvol.txt, each as it should be"
