#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The emulator's own image tool reads our images as fully allocated raw
# disks, identical to the ones it makes itself: 1 MB, 10 MB (a dot's worth
# and more) and 64 MB.
# Usage: qemu_interop_check.sh BLANKVOL
# Exits 77 (skipped) when qemu-img is missing, except under CI=true.
set -euo pipefail
# shellcheck source=../test_lib.sh
source "$(dirname "$0")/../test_lib.sh"

# Absolute, since the images are made in a directory of our own.
blankvol=$(realpath "$1")
sizes=(1 10 64)

require_commands qemu-utils qemu-img

make_work_dir
cd "$work"

json_number() { sed -n "s/.*\"$1\": \([0-9]*\).*/\1/p" <<<"$2" | head -n 1; }

for mb in "${sizes[@]}"; do
    bytes=$((mb * 1024 * 1024))
    "$blankvol" -s "$mb" "ours-$mb.img" 2>blankvol.err ||
        fail "blankvol -s $mb failed: $(cat blankvol.err)"
    info=$(qemu-img info --output=json "ours-$mb.img")
    grep -q '"format": "raw"' <<<"$info" || fail "$mb MB: format is not raw: $info"
    [ "$(json_number virtual-size "$info")" = "$bytes" ] || fail "$mb MB: virtual-size: $info"
    actual=$(json_number actual-size "$info")
    [ "$actual" -ge "$bytes" ] || fail "$mb MB: actual-size $actual < $bytes, so not fully allocated"
    qemu-img create -q -f raw -o preallocation=full "theirs-$mb.img" "${mb}M"
    qemu-img compare -q -s "ours-$mb.img" "theirs-$mb.img" ||
        fail "$mb MB: qemu-img compare -s finds the images differ"
    echo "$mb MB: raw, virtual-size $bytes, actual-size $actual, identical to qemu-img's own"
done
