# SPDX-License-Identifier: MIT
# Shared by the shell tests; sourced, not run.

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# problem MESSAGE: report a failed check and go on with the others; the
# test ends with `[ "$failures" -eq 0 ]` or its own summary.
failures=0
problem() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# skip REASON: skip the test (status 77, which CTest reports as skipped)
# for want of something on this machine; under CI=true that fails instead,
# since CI installs what the tests need.
skip() {
    [ "${CI:-}" = true ] && fail "$1; CI must install it"
    echo "skipped: $1"
    exit 77
}

# require_commands PACKAGE COMMAND...: skip when a command is missing; fail
# instead under BLANKVOL_REQUIRE_TOOLS=1, which the package's build and its
# installed-package test set, since their dependencies bring every such tool.
require_commands() {
    local package=$1 command
    shift
    for command in "$@"; do
        if ! command -v "$command" >/dev/null; then
            [ "${BLANKVOL_REQUIRE_TOOLS:-}" = 1 ] &&
                fail "$command is not installed (Debian package $package), which the package declares"
            skip "$command is not installed (Debian package $package)"
        fi
    done
}

# optional_commands PACKAGE COMMAND...: as require_commands, for a tool the
# package does not declare (the guest's emulator): missing, it skips but
# under CI.
optional_commands() {
    BLANKVOL_REQUIRE_TOOLS='' require_commands "$@"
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

# Every test sends output to /dev/null; where it is not the null device (a
# bare chroot or container), that would write a regular file under /dev.
[ -c /dev/null ] || skip "/dev/null is not a character device"
