#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# compare_builds_check.sh passes two builds of the same bytes and fails on two
# that differ, naming the package whose version differs and the archive.
# Each build here is a small stand-in: one archive, BUILDINFO, SHA256SUMS.
# Usage: compare_builds_check_test.sh
set -euo pipefail
here=$(realpath "$(dirname "$0")")
# shellcheck source=../tests/test_lib.sh
source "$here/../tests/test_lib.sh"
require_commands coreutils sha256sum

make_work_dir
# build NAME ARCHIVE_BYTES MAKE_VERSION: a stand-in build, made with that make.
build() {
    mkdir "$work/$1"
    printf '%s' "$2" >"$work/$1/blankvol-1.0-a.tar.gz"
    printf 'commit 0\npackage cmake 3.25.1-1\n%s' "${3:+package make $3$'\n'}" >"$work/$1/BUILDINFO"
    (cd "$work/$1" && sha256sum BUILDINFO blankvol-1.0-a.tar.gz >SHA256SUMS)
}
judged() {
    judged_by "$1" "$2" "$here/compare_builds_check.sh" "$work/first" "$work/$1"
}
build first a 4.3-4.1
build same a 4.3-4.1
judged same ""
build other-bytes b 4.3-4.1
judged other-bytes "== diffoscope blankvol-1.0-a.tar.gz"
build other-make b 4.4-1
judged other-make "make 4.3-4.1 4.4-1"
build no-make b ""
judged no-make "make 4.3-4.1 (none)"

finish "build comparison: passes the same bytes, fails on other bytes, naming the archive and a package of another version or gone"
