#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# oldest_check.sh fails on copies of README whose table of downloads is
# spoiled, each against the unpacked archives, and passes README itself.
# Usage: oldest_check_test.sh README SHIPPED VERSION
set -euo pipefail
here=$(realpath "$(dirname "$0")")
# shellcheck source=../tests/test_lib.sh
source "$here/../tests/test_lib.sh"

readme=$1 shipped=$2 version=$3
make_work_dir

# spoiled NAME SED MESSAGE: README changed by SED fails with MESSAGE.
spoiled() {
    sed -E "$2" "$readme" >"$work/$1.md"
    cmp -s "$readme" "$work/$1.md" && fail "$1: '$2' changes nothing in $readme"
    judged_by "$1" "$3" "$here/oldest_check.sh" "$work/$1.md" "$shipped" "$version"
}

judged_by as-it-is "" "$here/oldest_check.sh" "$readme" "$shipped" "$version"
# ARMv6 has no hard float that armhf's ARMv7 code may use.
spoiled armhf-on-armv6 '/linux-armhf/s/`cortex-a8` [|]/`arm1176` |/' \
    "linux-armhf does not run as -cpu arm1176: status 132"
spoiled i686-on-pentium '/linux-i686/s/`pentium2` [|]/`pentium` |/' \
    "linux-i686 does not run as -cpu pentium"
spoiled ppc64el-on-power7 '/linux-ppc64el/s/`power8` [|]/`power7` |/' \
    "linux-ppc64el does not run as -cpu power7"
spoiled no-model '/linux-riscv64/s/`rv64` [|]/ |/' "blankvol-$version-linux-riscv64.tar.gz's row names no qemu model"
spoiled older-macos '/macos-arm64/s/macOS [0-9.]+/macOS 10.15/' \
    "macos-arm64 loads on macOS 11.0 and later; its row says 'macOS 10.15'"
spoiled no-row '/linux-s390x/d' "blankvol-$version-linux-s390x.tar.gz has no row in"
spoiled two-rows '/linux-s390x/p' "blankvol-$version-linux-s390x.tar.gz has the same row twice in"
# A 64-bit ARM CPU in 32-bit mode runs armhf's ARMv7 code, but not as
# ARMv6, which its own row must not claim either.
spoiled armv8l-on-armv6 '/`armv8l`/s/`max` [|]/`arm1176` |/' "linux-armhf does not run as -cpu arm1176"
spoiled no-table 's/^[|] shows [|]/| machine |/' "has no table of downloads"

finish "download table check: fails on a processor too old, no model, another macOS, a row missing or twice, no table"
