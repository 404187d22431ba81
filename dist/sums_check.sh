#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The sums of the downloads: SHA256SUMS lists exactly BUILDINFO and the
# archives and packages there, each has NAME.sha256 beside it, and each of
# those checks its download alone, in a directory holding just the two, as
# a user who fetched one has them: with GNU sha256sum (Linux) and with shasum -a
# 256 (macOS), which takes only the two-space format.
# Usage: sums_check.sh DIST_DIR
set -euo pipefail
# shellcheck source=../tests/test_lib.sh
source "$(dirname "$0")/../tests/test_lib.sh"
require_commands coreutils sha256sum -- perl shasum

dist=$(realpath "$1")
make_work_dir
mapfile -t archives < <(cd "$dist" && compgen -G 'blankvol[-_]*' | grep -v '\.sha256$' | LC_ALL=C sort)
[ ${#archives[@]} -gt 0 ] || fail "$dist holds no download"
listed=$(sed -n 's/^[0-9a-f]\{64\}  //p' "$dist/SHA256SUMS")
[ "$listed" = "$(printf '%s\n' BUILDINFO "${archives[@]}")" ] ||
    problem "SHA256SUMS lists '$(paste -sd ' ' <<<"$listed")', not BUILDINFO and the downloads there: ${archives[*]}"
for archive in "${archives[@]}"; do
    sum=$dist/$archive.sha256
    [ -f "$sum" ] || { problem "$archive has no $archive.sha256 beside it"; continue; }
    grep -qxF "$(grep -F "  $archive" "$dist/SHA256SUMS")" "$sum" ||
        problem "$archive.sha256 is not SHA256SUMS's line for it: $(cat "$sum")"
    alone=$work/$archive
    mkdir "$alone"
    cp "$dist/$archive" "$sum" "$alone/"
    (cd "$alone" && sha256sum -c --status "$archive.sha256") || problem "sha256sum -c $archive.sha256 fails"
    (cd "$alone" && shasum -a 256 -c --status "$archive.sha256") || problem "shasum -a 256 -c $archive.sha256 fails"
done
(cd "$dist" && sha256sum -c --status SHA256SUMS) || problem "sha256sum -c SHA256SUMS fails"
(cd "$dist" && shasum -a 256 -c --status SHA256SUMS) || problem "shasum -a 256 -c SHA256SUMS fails"

finish "sums: SHA256SUMS and each of ${#archives[@]} downloads' own .sha256, by sha256sum and by shasum"
