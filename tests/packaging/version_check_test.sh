#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# version_check.sh fails on trees spoiled for it, one place at a time, and
# passes the tree as it is.
# Usage: version_check_test.sh SOURCE_DIR TOOL
set -euo pipefail
# shellcheck source=../test_lib.sh
source "$(dirname "$0")/../test_lib.sh"

here=$(realpath "$(dirname "$0")")
source_dir=$(realpath "$1")
tool=$(realpath "$2")
make_work_dir

# spoiled NAME FILE SED MESSAGE: the tree with FILE changed by SED (no
# change when FILE is -) fails with MESSAGE among its lines; a tool that
# says "blankvol version $TOOL_SAYS" stands in for the tool.
spoiled() {
    local tree=$work/$1
    mkdir -p "$tree/debian" "$tree/man" "$tree/dist/packages"
    for file in CMakeLists.txt debian/changelog CHANGELOG.md README.md man/blankvol.1 dist/packages/blankvol.spec \
        dist/packages/PKGBUILD; do
        cp "$source_dir/$file" "$tree/$file"
    done
    if [ "$2" != - ]; then
        sed -i -E "$3" "$tree/$2"
        ! cmp -s "$source_dir/$2" "$tree/$2" || { problem "$1: the change does not apply"; return; }
    fi
    judged_by "$1" "$4" "$here/version_check.sh" "$tree" "$tool"
}
"$here/version_check.sh" "$source_dir" "$tool" >/dev/null 2>&1 || problem "the tree as it is fails"
spoiled cmake CMakeLists.txt 's/^project\(blankvol VERSION [^ ]*/project(blankvol VERSION 9.9/' \
    "where CMakeLists.txt gives 9.9"
spoiled debian debian/changelog '1s/\(1\.0\)/(1.0-1)/' "debian/changelog's top entry gives '1.0-1'"
spoiled changelog CHANGELOG.md 's/^## 1\.0 /## 1.1 (2027-01-01)\n\n- more.\n\n&/' \
    "CHANGELOG.md's top entry gives '1.1'"
spoiled readme README.md '0,/blankvol-1\.0-linux-x86_64/s//blankvol-0.9-linux-x86_64/' \
    "README.md's archive name blankvol-0.9-… gives '0.9'"
spoiled page-version man/blankvol.1 's/^(\.TH [^"]*)"blankvol 1\.0"/\1"blankvol 1.1"/' \
    "the manual page's title line gives '1.1'"
spoiled page-date man/blankvol.1 's/^(\.TH [^ ]+ [^ ]+ )[0-9-]+ /\12027-01-02 /' \
    "the manual page is dated '2027-01-02', where CHANGELOG.md gives"
spoiled debian-date debian/changelog 's/^( -- .*  ).*$/\1Tue, 22 Dec 2026 09:00:00 +0000/' \
    "debian/changelog's top entry is dated 'Tue, 22 Dec 2026 09:00:00 +0000', where CHANGELOG.md gives"
spoiled changelog-date CHANGELOG.md 's/^## 1\.0 \(2026-12-21\)/## 1.0 (2026-12-22)/' \
    "the manual page is dated '2026-12-21', where CHANGELOG.md gives 2026-12-22"
printf '#!/bin/sh\necho "blankvol version 1.0.1" >&2\n' >"$work/other-tool"
chmod +x "$work/other-tool"
spoiled spec-default dist/packages/blankvol.spec 's/upstream_version 1\.0\}/upstream_version 0.9}/' \
    "blankvol.spec's default version gives '0.9'"
spoiled spec-changelog dist/packages/blankvol.spec 's/^(\* .* - )1\.0-1$/\10.9-1/' \
    "blankvol.spec's top %changelog entry gives '0.9'"
spoiled pkgbuild dist/packages/PKGBUILD 's/^pkgver=1\.0$/pkgver=1.1/' "PKGBUILD's pkgver gives '1.1'"
tool=$work/other-tool spoiled tool - '' "blankvol --version gives '1.0.1'"

finish "version check: fails on each place spoiled, passes the tree"
