#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# cpack makes a Debian package holding the tool, its manual page and its
# bash completion, with the project's version and the fields users see.
# Usage: package_test.sh BUILD_DIR
set -euo pipefail
source "$(dirname "$0")/test_lib.sh"

build=$1
require_commands dpkg-dev dpkg-deb dpkg-shlibdeps
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$out" >/dev/null
deb=$(find "$out" -maxdepth 1 -name 'blankvol_*.deb')
[ -n "$deb" ] || fail "cpack made no blankvol .deb"

failures=0
contents=$(dpkg-deb -c "$deb")
for file in ./usr/bin/blankvol ./usr/share/man/man1/blankvol.1 \
    ./usr/share/bash-completion/completions/blankvol; do
    grep -q " $file\$" <<<"$contents" || {
        echo "FAIL: $file is not in the package" >&2
        failures=$((failures + 1))
    }
done
check_field() {
    local got
    got=$(dpkg-deb -f "$deb" "$1")
    [[ $got =~ $2 ]] || {
        echo "FAIL: field $1 is '$got'" >&2
        failures=$((failures + 1))
    }
}
check_field Package '^blankvol$'
check_field Version '^1\.0$'
check_field Section '^utils$'
check_field Maintainer '^.+ <.+@.+>$'
check_field Depends 'libc6'
check_field Description $'^make blank.*\n .+'
[ "$failures" -eq 0 ] || exit 1
echo "package: $(basename "$deb") holds the tool, its manual page and its completion"
