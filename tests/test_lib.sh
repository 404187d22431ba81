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

# require_commands PACKAGE COMMAND...: skip when a command is missing.
require_commands() {
    local package=$1 command
    shift
    for command in "$@"; do
        command -v "$command" >/dev/null ||
            skip "$command is not installed (Debian package $package)"
    done
}
