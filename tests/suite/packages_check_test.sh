#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# packages_check.sh fails on copies of the tree spoiled one way a row, each
# with its message, and passes the tree as it is.
# Usage: packages_check_test.sh SOURCE_DIR
set -euo pipefail
here=$(realpath "$(dirname "$0")")
# shellcheck source=../test_lib.sh
source "$here/../test_lib.sh"

source_dir=$(realpath "$1")
make_work_dir
# spoiled NAME MESSAGE FILE SED: a copy of what the check reads, with SED
# run on FILE, fails saying MESSAGE (passes, with MESSAGE empty).
spoiled() {
    local copy=$work/$1
    mkdir "$copy"
    (cd "$source_dir" && cp -R tests dist bench toolchains .ci debian CMakeLists.txt README.md "$copy/")
    if [ -n "$3" ]; then
        sed -i -E "$4" "$copy/$3"
        ! cmp -s "$source_dir/$3" "$copy/$3" || fail "$1: '$4' changes nothing in $3"
    fi
    judged_by "$1" "$2" "$here/packages_check.sh" "$copy"
}
spoiled sound "" "" ""
spoiled readme-lacks-one "FAIL: README.md's install line lacks: zstd" README.md 's/ zstd( |$)/\1/'
spoiled readme-names-more "FAIL: README.md's install line names what tests/suite/packages.txt does not: nano" \
    README.md 's/--no-install-recommends /&nano /'
spoiled readme-line-ends "FAIL: README.md's install line lacks: cppcheck dpkg fakeroot faketime libarchive-tools libxml2-utils makepkg mandoc msitools pacman-package-manager pyflakes3 rpm rpmlint shellcheck wixl" \
    README.md 's/^(    devscripts .*) \\$/\1/'
spoiled ci-run-list-of-its-own "FAIL: .ci/run has a list of packages of its own" .ci/run \
    's/^missing=\(\)$/packages=(cmake)\nmissing=()/'
spoiled ci-run-not-from-the-list "FAIL: .ci/run does not install from tests/suite/packages.txt" .ci/run \
    's|tests/suite/packages\.txt|packages.list|'
spoiled listed-twice "FAIL: tests/suite/packages.txt lists twice: cmake" tests/suite/packages.txt 's/^cmake$/cmake\ncmake/'
spoiled unlisted-in-a-call \
    "FAIL: tests/qemu/qemu_interop_check.sh names the package qemu-tools, which tests/suite/packages.txt does not list" \
    tests/qemu/qemu_interop_check.sh 's/^require_commands qemu-utils qemu-img$/require_commands qemu-tools qemu-img/'
spoiled unlisted-after-dashes \
    "FAIL: tests/completion/completion_guards_test.sh names the package zsh-static, which" \
    tests/completion/completion_guards_test.sh 's/^(require_commands python3 python3 -- )zsh zsh/\1zsh-static zsh/'
# (Its name in a variable: a message in this file would be one the check reads.)
other=node
spoiled unlisted-in-a-message "FAIL: toolchains/zig/fetch names the package nodejs, which" toolchains/zig/fetch \
    "s/\\(Debian package npm\\)/(Debian package ${other}js)/"
spoiled unlisted-compiler "FAIL: tests/platform/binary_check_test.sh names the package gcc-arm-linux-gnu, which" \
    tests/platform/binary_check_test.sh 's/^compiled soft-float gcc-arm-linux-gnueabi /compiled soft-float gcc-arm-linux-gnu /'
spoiled unlisted-build-dependency "FAIL: debian/control names the package ninja-build, which" debian/control \
    's/^(Build-Depends: debhelper-compat \(= 13\),)$/\1\n               ninja-build <!nocheck>,/'
spoiled unlisted-test-dependency "FAIL: debian/tests/control names the package gdb, which" debian/tests/control \
    's/^(         zsh,)$/\1\n         gdb,/'

spoiled test-depends-lacks-one "FAIL: debian/tests/control does not depend on python3, which the build's tests need" \
    debian/tests/control '/^         python3,$/d'
spoiled test-depends-mangled "FAIL: debian/tests/control names the package qemu-utilz, which" debian/tests/control \
    's/^         qemu-utils,$/         qemu-utilz,/'

finish "packages check: fails on a README line that lacks a package or names another, .ci/run with a list of its own or not reading the list, a package listed twice, and a package a call, a message or a dependency names that the list lacks, a test dependency the build's tests have that the installed package's lack"
