#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# sums_check.sh fails on download directories spoiled for it, each made
# here from two small stand-in archives, and passes a sound one.
# Usage: sums_check_test.sh
set -euo pipefail
# shellcheck source=../tests/test_lib.sh
source "$(dirname "$0")/../tests/test_lib.sh"
require_commands coreutils sha256sum -- perl shasum

here=$(realpath "$(dirname "$0")")
make_work_dir

# made NAME [SED_ON_A_SUM]: two archives, a package and their sums, the
# first archive's .sha256 changed by SED_ON_A_SUM.
made() {
    local dir=$work/$1 name
    mkdir "$dir"
    printf 'a' >"$dir/blankvol-1.0-a.tar.gz"
    printf 'b' >"$dir/blankvol-1.0-b.zip"
    printf 'c' >"$dir/blankvol_1.0_c.deb"
    printf 'commit 0\n' >"$dir/BUILDINFO"
    (cd "$dir" && sha256sum BUILDINFO blankvol-1.0-a.tar.gz blankvol-1.0-b.zip blankvol_1.0_c.deb >SHA256SUMS)
    for name in blankvol-1.0-a.tar.gz blankvol-1.0-b.zip blankvol_1.0_c.deb; do
        grep -F "  $name" "$dir/SHA256SUMS" >"$dir/$name.sha256"
    done
    [ -z "${2:-}" ] || sed -i -E "$2" "$dir/blankvol-1.0-a.tar.gz.sha256"
}
judged() {
    judged_by "$1" "$2" "$here/sums_check.sh" "$work/$1"
}
made sound
judged sound ""
made stale
printf 'old' >"$work/stale/blankvol-0.9-a.tar.gz"
judged stale "SHA256SUMS lists 'BUILDINFO blankvol-1.0-a.tar.gz blankvol-1.0-b.zip blankvol_1.0_c.deb', not BUILDINFO and the downloads there"
made unlisted-package
printf 'd' >"$work/unlisted-package/blankvol-1.0-1.x86_64.rpm"
judged unlisted-package "not BUILDINFO and the downloads there: blankvol-1.0-1.x86_64.rpm blankvol-1.0-a.tar.gz"
made no-buildinfo
sed -i '/BUILDINFO/d' "$work/no-buildinfo/SHA256SUMS"
judged no-buildinfo "SHA256SUMS lists 'blankvol-1.0-a.tar.gz blankvol-1.0-b.zip blankvol_1.0_c.deb', not BUILDINFO"
made no-package-sum
rm "$work/no-package-sum/blankvol_1.0_c.deb.sha256"
judged no-package-sum "blankvol_1.0_c.deb has no blankvol_1.0_c.deb.sha256 beside it"
made no-sum
rm "$work/no-sum/blankvol-1.0-b.zip.sha256"
judged no-sum "blankvol-1.0-b.zip has no blankvol-1.0-b.zip.sha256 beside it"
made one-space 's/  / /'
judged one-space "shasum -a 256 -c blankvol-1.0-a.tar.gz.sha256 fails"
made other-hash 's/^./0/; s/^00/11/'
judged other-hash "blankvol-1.0-a.tar.gz.sha256 is not SHA256SUMS's line for it"
made other-buildinfo
echo "package more 1" >>"$work/other-buildinfo/BUILDINFO"
judged other-buildinfo "sha256sum -c SHA256SUMS fails"
made one-space-sums
sed -i 's/  / /' "$work/one-space-sums/SHA256SUMS"
judged one-space-sums "SHA256SUMS lists"

finish "sums check: fails on a stale archive, an unlisted package, a package without its sum, no BUILDINFO or another, a missing or other sum, one space; passes the sound directory"
