#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# smoke_check.sh fails on stand-ins for the benchmark, each spoiling one
# thing, and passes one that spoils nothing.
# Usage: smoke_check_test.sh
set -euo pipefail
here=$(realpath "$(dirname "$0")")
# shellcheck source=../tests/test_lib.sh
source "$here/../tests/test_lib.sh"

make_work_dir
# stand_in NAME PYTHON: a benchmark whose body is PYTHON, with the images'
# directory as `images`.
stand_in() {
    printf 'import sys\nimages = sys.argv[2]\n%s\n' "$2" >"$work/$1.py"
}
# The check runs the benchmark with python3; without it, the check skips,
# and so does this.
require_commands python3 python3
judged() {
    judged_by "$1" "$2" "$here/smoke_check.sh" "$work/$1.py" "$work"
}
stand_in sound 'print("blankvol peak resident memory: 1 KiB")'
judged sound ""
stand_in fails 'sys.exit(1)'
judged fails "the benchmark failed (status 1)"
stand_in leaves-a-file 'open(images + "/blankvol-bench-x", "w").close()'
judged leaves-a-file "the benchmark left: blankvol-bench-x"
# A probe left out for want of its tool is a skip, never a pass.
stand_in no-strace 'print("write calls: strace not installed (Debian package strace)")'
skipped_by no-strace "the benchmark left a probe or a program out: write calls: strace not installed (Debian package strace)" \
    "$here/smoke_check.sh" "$work/no-strace.py" "$work"
stand_in no-qemu-img 'print("qemu-img not installed: left out")'
skipped_by no-qemu-img "the benchmark left a probe or a program out: qemu-img not installed: left out" \
    "$here/smoke_check.sh" "$work/no-qemu-img.py" "$work"

finish "benchmark smoke check: fails on a failing run, a file left, a probe or a program left out skips; passes the sound stand-in"
