# SPDX-License-Identifier: MIT
# Shared by the shell tests; sourced, not run.

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# require_commands PACKAGE COMMAND...: skip the test (status 77, which CTest
# reports as skipped) when a command is missing; under CI=true a missing
# command fails instead, since CI installs what the tests need.
require_commands() {
    local package=$1 command
    shift
    for command in "$@"; do
        command -v "$command" >/dev/null && continue
        [ "${CI:-}" = true ] && fail "$command is not installed; CI must install $package"
        echo "skipped: $command is not installed (Debian package $package)"
        exit 77
    done
}
