#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# qemu_interop_check.sh fails on images qemu-img would not take as ours: run with
# a stand-in tool that makes a sparse image, and with one whose image has a
# hole that space allocated past its end hides from the size count, which
# only a strict compare finds.
# Usage: qemu_interop_check_test.sh
set -euo pipefail
# shellcheck source=../test_lib.sh
source "$(dirname "$0")/../test_lib.sh"
require_commands qemu-utils qemu-img

here=$(realpath "$(dirname "$0")")
make_work_dir

# stand_in NAME BODY: a tool taking `-s MB PATH`, as the real one does.
stand_in() {
    printf '#!/bin/sh\nset -e\nmb=$2 path=$3\n%s\n' "$2" >"$work/$1"
    chmod +x "$work/$1"
}
stand_in sparse 'truncate -s "${mb}M" "$path"'
stand_in hidden-hole 'dd if=/dev/zero of="$path" bs=1M count="$mb" status=none
fallocate -p -o 0 -l 4096 "$path"
fallocate -n -o $((mb * 1048576)) -l 1048576 "$path"'

# spoiled NAME MESSAGE: qemu_interop_check.sh with that stand-in fails, saying so.
spoiled() {
    judged_by "$1" "$2" "$here/qemu_interop_check.sh" "$work/$1"
}
spoiled sparse "not fully allocated"
# A file system that cannot punch holes or allocate past the end cannot
# make the second image.
probe=$work/probe
dd if=/dev/zero of="$probe" bs=64K count=1 status=none
if fallocate -p -o 0 -l 4096 "$probe" 2>/dev/null && fallocate -n -o 65536 -l 65536 "$probe" 2>/dev/null; then
    spoiled hidden-hole "qemu-img compare -s finds the images differ"
else
    left_out "a hidden hole ($(stat -f -c %T "$work") cannot make one)"
fi

finish "qemu-img check: fails on a sparse image and on one with a hidden hole"
