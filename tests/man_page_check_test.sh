#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# man_page_check.sh fails on pages spoiled for it: one groff warns about, one
# with a new sentence no check claims, and ones whose limit, status or
# sector size no longer hold for the tool.
# Usage: man_page_check_test.sh MAN_PAGE TOOL (it needs what man_page_check.sh needs)
set -euo pipefail
source "$(dirname "$0")/test_lib.sh"
require_commands groff-base groff -- strace strace -- qemu-utils qemu-img

here=$(realpath "$(dirname "$0")")
page=$(realpath "$1")
tool=$(realpath "$2")
make_work_dir
if [[ $page == *.gz ]]; then
    zcat "$page" >"$work/blankvol.1"
    page=$work/blankvol.1
fi

# spoiled NAME SED MESSAGE: the page changed by SED fails the test with
# MESSAGE among its lines.
spoiled() {
    local got status=0
    sed -E "$2" "$page" >"$work/$1.1"
    ! cmp -s "$page" "$work/$1.1" || fail "$1: the change does not apply to the page"
    got=$("$here/man_page_check.sh" "$work/$1.1" "$tool" 2>&1) || status=$?
    [ "$status" = 1 ] || problem "$1: status $status, not 1"
    grep -qF -- "$3" <<<"$got" || problem "$1: no '$3' among:"$'\n'"$got"
}
spoiled warning '/^\.SH DESCRIPTION$/a .XX' "groff warns"
spoiled new-sentence '/^\.SH DESCRIPTION$/a It also checks the disk for errors.' \
    "no check for what DESCRIPTION says: It also checks the disk for errors."
spoiled limit 's/^The largest size accepted is 2000 megabytes/The largest size accepted is 2001 megabytes/' \
    "FAIL: the stated limit, 2001 MB, is refused"
spoiled status 's/^\.B 255$/.B 254/' "EXIT STATUS gives 254 above 2000"
spoiled sector 's/as 512-byte sectors/as 4096-byte sectors/' "15000 sectors are not 7680000 bytes"

finish "manual page test: fails on a warning, an unchecked sentence, and a limit, status and sector size not the tool's"
