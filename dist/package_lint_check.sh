#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Every package of KIND in DIST_DIR passes its system's linter with nothing
# left to say: lintian (every tag, info and pedantic ones too, but those the
# package's overrides explain) on each .deb, rpmlint (with the settings and
# filters in dist/packages/rpmlint.toml, each with its reason) on each .rpm.
# Usage: package_lint_check.sh deb|rpm DIST_DIR SOURCE
set -euo pipefail
# shellcheck source=../tests/test_lib.sh
source "$(dirname "$0")/../tests/test_lib.sh"
[ $# -eq 3 ] || fail "usage: package_lint_check.sh deb|rpm DIST_DIR SOURCE"
kind=$1 dist=$(realpath "$2") source=$(realpath "$3")
case $kind in
deb)
    require_commands dpkg dpkg-deb -- lintian lintian
    pattern='blankvol_*.deb'
    ;;
rpm)
    require_commands rpm rpmbuild -- rpmlint rpmlint
    pattern='blankvol-*.rpm'
    ;;
*) fail "no linter for $kind" ;;
esac
make_work_dir
export TMPDIR=$work/tmp
mkdir "$TMPDIR"
own_home "$work"

mapfile -t packages < <(cd "$dist" && compgen -G "$pattern" | LC_ALL=C sort)
[ ${#packages[@]} -gt 0 ] || fail "$dist holds no $pattern"
for package in "${packages[@]}"; do
    if [ "$kind" = deb ]; then
        said=$(lintian --pedantic --display-info --display-experimental "$dist/$package" 2>&1) || true
        tags=$(grep -E '^[EWIPX]: ' <<<"$said" || true)
    else
        said=$(rpmlint -c "$source/dist/packages/rpmlint.toml" "$dist/$package" 2>&1) || true
        tags=$(grep -E '^blankvol[^ ]*: [EW]: ' <<<"$said" || true)
        grep -q ' 0 errors, 0 warnings' <<<"$said" || [ -n "$tags" ] ||
            tags="rpmlint gave no count of errors and warnings: $said"
    fi
    echo "$package: ${tags:-clean}"
    while IFS= read -r tag; do
        [ -z "$tag" ] || problem "$kind lint on $package: $tag"
    done <<<"$tags"
done
finish "${#packages[@]} ${kind}s, each lint-clean"
