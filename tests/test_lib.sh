# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# Shared by the shell tests; sourced, not run.

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# problem MESSAGE: report a failed check and go on with the others; the
# test then fails however it ends (`finish` ends most).
failures=0
problem() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# skip REASON: skip the test (status 77, which CTest reports as skipped)
# for want of something on this machine. Whether CI allows the skip is the
# verdict's to say (expected_skips.txt), not the test's.
skip() {
    echo "skipped: $1"
    exit 77
}

# A test that reported a failed check fails, however it ends: a script
# that forgets its last line, or ends in a skip, cannot turn that into a
# pass. make_work_dir's directories go with it.
made_work_dirs=()
ended() {
    local status=$?
    [ ${#made_work_dirs[@]} -eq 0 ] || rm -rf "${made_work_dirs[@]}"
    if [ "$failures" -gt 0 ] && [ "$status" != 1 ]; then
        echo "FAIL: $failures of the checks failed (the test ended with status $status)" >&2
        exit 1
    fi
}
trap ended EXIT
# A command that fails outside a condition ends a test run under set -e;
# this says which, so that the test does not fail with no output.
stopped_by() {
    local status=$?
    echo "FAIL: line $1 of $(basename "$0"): '$2' failed (status $status)" >&2
}
trap 'stopped_by "$LINENO" "$BASH_COMMAND"' ERR

# make_work_dir [PARENT]: a fresh directory in $work, under PARENT or else
# TMPDIR, removed when the test ends; every directory a test makes outside
# $work is made this way, so that no run leaves one behind.
make_work_dir() {
    work=$(mktemp -d ${1:+-p "$1"})
    made_work_dirs+=("$work")
}

# build_listing BUILD_DIR CTEST ARGS...: CTEST ARGS (-N, --show-only=...)
# over a copy of the build's test files, made in $work: a listing in the
# build tree would write CTest's log there and run the build's pre- and
# post-test commands, in the midst of the run it is part of. The copy
# follows the files' own subdirs() lines, as CTest does: the build tree
# also holds other builds' test files (the package's) and, where $work is
# in it, this very copy.
build_listing() {
    local build=$1 ctest=$2 copy dir sub
    shift 2
    copy=$(mktemp -d "$work/listing.XXXXXX")
    local dirs=(.)
    while [ ${#dirs[@]} -gt 0 ]; do
        dir=${dirs[0]}
        dirs=("${dirs[@]:1}")
        [ -f "$build/$dir/CTestTestfile.cmake" ] || continue
        mkdir -p "$copy/$dir"
        cp "$build/$dir/CTestTestfile.cmake" "$copy/$dir/"
        while IFS= read -r sub; do
            [[ $sub != /* ]] || fail "$build/$dir/CTestTestfile.cmake: a test directory outside the build: $sub"
            dirs+=("$dir/$sub")
        done < <(sed -nE 's/^subdirs\("([^"]+)"\)$/\1/p' "$build/$dir/CTestTestfile.cmake")
    done
    "$ctest" --test-dir "$copy" "$@"
}

# tree_files: the files of the tree in the current directory, not its
# builds' (build/, Debian's obj-* and debian/ outputs), one a line.
tree_files() {
    find . \( -path ./.git -o -path ./build -o -path './obj-*' -o -path ./debian/.debhelper \
        -o -path ./debian/tmp -o -path './debian/blankvol*' \) -prune -o -type f -printf '%P\n' | LC_ALL=C sort
}

# joined ITEM...: the items with "; " between them.
joined() {
    local text=$1 item
    shift
    for item in "$@"; do
        text+="; $item"
    done
    printf '%s' "$text"
}

# judged_by NAME MESSAGE COMMAND...: a check's self-test row: COMMAND, the
# check run on an input spoiled as NAME says, fails with status 1 and says
# MESSAGE; with MESSAGE empty, it passes.
judged_by() {
    local name=$1 message=$2 got status=0
    shift 2
    got=$("$@" 2>&1) || status=$?
    if [ -z "$message" ]; then
        [ "$status" = 0 ] || problem "$name: status $status: $got"
    else
        [ "$status" = 1 ] || problem "$name: status $status, not 1: $got"
        grep -qF -- "$message" <<<"$got" || problem "$name: no '$message' among:"$'\n'"$got"
    fi
}

# judged_here COMMAND...: a self-test's first step: COMMAND, the check run
# on a sound input, passes. Where the check skips (a tool or a user this
# machine lacks), the self-test skips too, saying why: a check that cannot
# run here cannot be shown failing here.
judged_here() {
    local got status=0
    got=$("$@" 2>&1) || status=$?
    case $status in
    0) ;;
    77) skip "the check skips here, so it cannot be shown failing: $(sed -n 's/^skipped: //p' <<<"$got" | head -n 1)" ;;
    *) fail "the check fails on a sound input (status $status): $got" ;;
    esac
}

# skipped_by NAME REASON COMMAND...: a check's self-test row for an input
# the check cannot judge here: COMMAND skips (status 77), saying REASON.
skipped_by() {
    local name=$1 reason=$2 got status=0
    shift 2
    got=$("$@" 2>&1) || status=$?
    [ "$status" = 77 ] || problem "$name: status $status, not 77 (a skip): $got"
    grep -qF -- "skipped: $reason" <<<"$got" || problem "$name: no 'skipped: $reason' among:"$'\n'"$got"
}

# verdict_lines LOG: the closing lines of a suite's run in LOG: each skipped
# and failed test with its reason, and the verdict.
verdict_lines() {
    awk '/^(Skipped|Failed), and why:$/ { on = 1 }
        /^[0-9]+ passed, [0-9]+ failed, [0-9]+ skipped$/ { print; on = 0; next }
        on' "$1"
}

# require_commands PACKAGE COMMAND... [-- PACKAGE COMMAND...]...: skip when
# any command is missing, naming every missing one with its package; fail
# instead under BLANKVOL_REQUIRE_TOOLS=1, which the package's build and its
# installed-package test set, since their dependencies bring every such tool.
require_commands() {
    local package missing=()
    while [ $# -gt 0 ]; do
        package=$1
        shift
        while [ $# -gt 0 ] && [ "$1" != -- ]; do
            command -v "$1" >/dev/null || missing+=("$1 is not installed (Debian package $package)")
            shift
        done
        [ $# -eq 0 ] || shift
    done
    [ ${#missing[@]} -gt 0 ] || return 0
    [ "${BLANKVOL_REQUIRE_TOOLS:-}" = 1 ] && fail "$(joined "${missing[@]}"), which the package declares"
    skip "$(joined "${missing[@]}")"
}

# optional_commands PACKAGE COMMAND... [-- ...]: as require_commands, for
# tools the package does not declare (the guest's emulator): missing, they
# skip but under CI.
optional_commands() {
    BLANKVOL_REQUIRE_TOOLS='' require_commands "$@"
}

# left_out CHECK: a check this machine cannot make. The test makes the
# others, and then `finish` skips it, naming every check left out, so that
# it never passes with less than it claims.
left_out_checks=()
left_out() {
    left_out_checks+=("$1")
}

# finish MESSAGE: ends the test: failed if a check failed, skipped if one was
# left out (which CI's verdict fails), else passed, saying MESSAGE.
finish() {
    [ "$failures" -eq 0 ] || exit 1
    [ ${#left_out_checks[@]} -eq 0 ] ||
        skip "left out: $(joined "${left_out_checks[@]}") (the other checks passed)"
    echo "$1"
}

# own_home DIR: HOME and the XDG directories inside DIR, so that shells and
# tools started from here read and write no file of the real user's. The
# runtime directory too: without one, fish makes /tmp/fish.USER, a fixed
# name in a shared directory.
own_home() {
    export HOME=$1/home XDG_CONFIG_HOME=$1/home/.config XDG_DATA_HOME=$1/home/.local/share \
        XDG_CACHE_HOME=$1/home/.cache XDG_STATE_HOME=$1/home/.local/state \
        XDG_RUNTIME_DIR=$1/home/.runtime
    mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_STATE_HOME"
    mkdir -m 700 "$XDG_RUNTIME_DIR"
}

# Debian keeps administrative commands (chroot, useradd) in the sbin
# directories, which only root's login PATH holds; a user may run them too.
for sbin in /usr/local/sbin /usr/sbin /sbin; do
    [[ ":$PATH:" == *":$sbin:"* ]] || PATH=$PATH:$sbin
done
unset sbin

# Every test sends output to /dev/null; where it is not the null device (a
# bare chroot or container), that would write a regular file under /dev.
[ -c /dev/null ] || skip "/dev/null is not a character device"
