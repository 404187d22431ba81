#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# man_page_check.sh fails on pages spoiled for it: one groff warns about,
# one with a new sentence nothing claims, ones whose numbers or examples no
# longer hold for the tool, and a build that no longer registers a test a
# statement names.
# Usage: man_page_check_test.sh MAN_PAGE TOOL CTEST BUILD_DIR (it needs what man_page_check.sh needs)
set -euo pipefail
# shellcheck source=../test_lib.sh
source "$(dirname "$0")/../test_lib.sh"
require_commands groff-base groff -- qemu-utils qemu-img

here=$(realpath "$(dirname "$0")")
page=$(realpath "$1")
tool=$(realpath "$2")
ctest=$3
build=$4
make_work_dir
if [[ $page == *.gz ]]; then
    zcat "$page" >"$work/blankvol.1"
    page=$work/blankvol.1
fi
judged_here "$here/man_page_check.sh" "$page" "$tool" "$ctest" "$build"

# spoiled NAME SED MESSAGE: the page changed by SED fails the check with
# MESSAGE among its lines.
spoiled() {
    sed -E "$2" "$page" >"$work/$1.1"
    ! cmp -s "$page" "$work/$1.1" || fail "$1: the change does not apply to the page"
    judged_by "$1" "$3" "$here/man_page_check.sh" "$work/$1.1" "$tool" "$ctest" "$build"
}
spoiled warning '/^\.SH DESCRIPTION$/a .XX' "groff warns"
spoiled new-sentence '/^\.SH DESCRIPTION$/a It also checks the disk for errors.' \
    "no check for what DESCRIPTION says: It also checks the disk for errors."
spoiled megabyte 's/1,048,576 bytes/1,000,000 bytes/' \
    "-s 3 a.img ends with 0 and makes 3145728 bytes, not 3 megabytes of zeros"
spoiled limit 's/^The largest size accepted is 2000 megabytes/The largest size accepted is 2001 megabytes/' \
    "FAIL: the stated limit, 2001 MB, is refused"
spoiled status 's/^\.B 255$/.B 254/' "EXIT STATUS gives 254 above 2000, where the tool ends with 255 above 2000"
spoiled sector 's/as 512-byte sectors/as 4096-byte sectors/' "15000 sectors are not 7680000 bytes"
spoiled dots 's/every 15000th sector after it$/every 16000th sector after it/; s/^\(every 7,680,000 bytes\)/(every 8,192,000 bytes)/' \
    "1000 MB shows 137 dots, not the 128 that 16000 sectors of 512 bytes give"
spoiled shown 's/at most its first 13$/at most its first 12/' \
    "the start line shows '0000000000000', not the first 12 characters"
spoiled example 's/^Make three 64 MB images at once:$/Make four 64 MB images at once:/' \
    "'blankvol -s 64 a.img b.img c.img' ends with 0 and names 3 images, where 'Make four 64 MB images at once:' says 4"
spoiled completion-words-changed 's/^which are left as they were; such a word that starts with$/which are changed; such a word that starts with/' \
    "the manual page no longer says: ^In bash, names with : or ="
spoiled script-fails 's/^if ! blankvol \\-s 100 scratch\.img/if ! blankvol \\-s 3000 scratch.img/' \
    "the script example fails on its first run"
spoiled script-failure-passes '/^if ! blankvol /,/^fi$/s/^    exit 1$/    exit 0/' \
    "the script example's failure branch ends with 0, not 1"

# A build whose listing lacks a row that a statement names.
cat >"$work/ctest" <<'CTEST'
#!/bin/sh
"$REAL_CTEST" "$@" | grep -v '/existing_fifo_kept_and_run_goes_on$'
CTEST
chmod +x "$work/ctest"
judged_by unregistered \
    "the test named for a statement is not registered in $build: cli.cases/command_line.behaves_as_expected/existing_fifo_kept_and_run_goes_on" \
    env REAL_CTEST="$ctest" "$here/man_page_check.sh" "$page" "$tool" "$work/ctest" "$build"

finish "manual page check: fails on a warning, an unchecked sentence, numbers and an example not the tool's, and a test not registered"
