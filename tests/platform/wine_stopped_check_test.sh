#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# wine_stopped_check.sh, the check that ends the Windows tests, with a
# stand-in wine-run that stops nothing: a process of the prefix still
# running, and the server directory left, each fail it; a prefix with
# neither passes.
# Usage: wine_stopped_check_test.sh
set -euo pipefail
here=$(realpath "$(dirname "$0")")
# shellcheck source=../test_lib.sh
source "$here/../test_lib.sh"
make_work_dir
mkdir "$work/bin"

printf '#!/bin/sh\nexit 0\n' >"$work/bin/wine-run"
chmod +x "$work/bin/wine-run"
wine_prefix=$work/wine-prefix
judged() {
    judged_by "$1" "$2" "$here/wine_stopped_check.sh" "$work/bin/wine-run" "$wine_prefix"
}
judged "nothing left" ""
WINEPREFIX=$wine_prefix sleep 60 &
left=$!
judged "a process left" "FAIL: wine processes left: $left"
kill "$left"
wait "$left" 2>/dev/null || true
mkdir "$wine_prefix.tmp"
judged "its server directory left" "FAIL: wine's server directory $wine_prefix.tmp is left"

finish "wine check: fails on a process of the prefix left and on its server directory left"
