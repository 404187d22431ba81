#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The version is the same everywhere it is written: CMake's project
# version, the top entry of debian/changelog and of CHANGELOG.md, the
# manual page's title line, what the tool says to --version, and the
# archive names README gives; and so is the release's date, in
# CHANGELOG.md, debian/changelog and the manual page.
# Usage: version_check.sh SOURCE_DIR TOOL
set -euo pipefail
# shellcheck source=../test_lib.sh
source "$(dirname "$0")/../test_lib.sh"

source_dir=$(realpath "$1")
tool=$2
version=$(sed -n 's/^project(blankvol VERSION \([^ ]*\) .*/\1/p' "$source_dir/CMakeLists.txt")
[ -n "$version" ] || fail "CMakeLists.txt gives no project version"

# holds WHERE GOT: GOT is the version.
holds() {
    [ "$2" = "$version" ] || problem "$1 gives '$2', where CMakeLists.txt gives $version"
}
holds "debian/changelog's top entry" "$(sed -n '1s/^blankvol (\([^)]*\)) .*/\1/p' "$source_dir/debian/changelog")"
holds "CHANGELOG.md's top entry" "$(sed -n 's/^## \([^ ]*\) .*/\1/p' "$source_dir/CHANGELOG.md" | head -n 1)"
# .TH BLANKVOL 1 DATE "blankvol VERSION" ...
title=$(grep -m 1 '^\.TH ' "$source_dir/man/blankvol.1" || true)
holds "the manual page's title line" "$(sed -nE 's/^\.TH [^ ]+ [^ ]+ [^ ]+ "blankvol ([^"]*)".*/\1/p' <<<"$title")"
date=$(sed -nE 's/^## [^ ]+ \(([0-9]{4}-[0-9]{2}-[0-9]{2})\)$/\1/p' "$source_dir/CHANGELOG.md" | head -n 1)
[ -n "$date" ] || problem "CHANGELOG.md's top entry gives no date (YYYY-MM-DD)"
page_date=$(sed -nE 's/^\.TH [^ ]+ [^ ]+ ([^ ]+) .*/\1/p' <<<"$title")
[ "$page_date" = "$date" ] || problem "the manual page is dated '$page_date', where CHANGELOG.md gives $date"
debian_date=$(sed -n 's/^ -- .*  \(.*\)$/\1/p' "$source_dir/debian/changelog" | head -n 1)
debian_day=$(date -u -d "$debian_date" +%F 2>/dev/null || true)
[ "$debian_day" = "$date" ] ||
    problem "debian/changelog's top entry is dated '$debian_date', where CHANGELOG.md gives $date"
# The download packages' recipes: the rpm spec's version when none is
# given and its top %changelog entry, and the PKGBUILD's pkgver.
spec=$source_dir/dist/packages/blankvol.spec
holds "blankvol.spec's default version" "$(sed -n 's/^%{!?upstream_version: %global upstream_version \([^}]*\)}$/\1/p' "$spec")"
holds "blankvol.spec's top %changelog entry" "$(sed -n '/^%changelog$/,$ s/^\* .* - \([^-]*\)-[0-9]*$/\1/p' "$spec" | head -n 1)"
holds "PKGBUILD's pkgver" "$(sed -n 's/^pkgver=//p' "$source_dir/dist/packages/PKGBUILD")"
said=$("$tool" --version 2>&1 || true)
holds "blankvol --version" "${said#blankvol version }"
[[ $said == "blankvol version "* ]] || problem "blankvol --version says '$said'"
mapfile -t named < <(grep -oE 'blankvol-[0-9][^ -]*-(linux|macos|windows)-' "$source_dir/README.md" | sort -u)
[ ${#named[@]} -gt 0 ] || problem "README.md names no archive"
for name in "${named[@]}"; do
    name=${name#blankvol-}
    holds "README.md's archive name blankvol-${name%%-*}-…" "${name%%-*}"
done

finish "version $version everywhere: CMakeLists.txt, debian/changelog, CHANGELOG.md, the manual page, the rpm spec, the PKGBUILD, --version, ${#named[@]} archive names in README.md; released $date in all three"
