#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# package_lint_check.sh fails on a package its linter must fault, each made
# by spoiled_package.sh from the x86_64 archive: a .deb without its lintian
# overrides, an .rpm whose licence has no SPDX name; and passes each made
# from the same copy of the recipes unspoiled.
# Usage: package_lint_check_test.sh DIST_DIR SOURCE VERSION
set -euo pipefail
here=$(realpath "$(dirname "$0")")
# shellcheck source=../tests/test_lib.sh
source "$here/../tests/test_lib.sh"
dist=$(realpath "$1") source=$(realpath "$2") version=$3
make_work_dir
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git -C "$source" log -1 --format=%ct 2>/dev/null || date +%s)}
archive=$dist/blankvol-$version-linux-x86_64.tar.gz

# row KIND ARCH SPOIL MESSAGE: the check on a folder holding KIND's package
# for ARCH spoiled as SPOIL fails saying MESSAGE (with SPOIL none, passes).
row() {
    local kind=$1 arch=$2 spoil=$3 message=$4 out=$work/$1-$3
    mkdir "$out"
    "$here/spoiled_package.sh" "$spoil" "$kind" "$archive" "$arch" "$out" "$source" >/dev/null 2>"$out.log" ||
        { problem "$kind-$spoil: the package could not be made: $(cat "$out.log")"; return; }
    judged_by "$kind-$spoil" "$message" "$here/package_lint_check.sh" "$kind" "$out" "$source"
}

kinds=()
for kind in deb rpm; do
    status=0
    case $kind in
    deb) arch=amd64 ;;
    rpm) arch=x86_64 ;;
    esac
    mkdir "$work/$kind-none"
    if ! "$here/spoiled_package.sh" none "$kind" "$archive" "$arch" "$work/$kind-none" "$source" >/dev/null 2>"$work/$kind.log"; then
        # The check skips where the tools are missing, and says so.
        said=$("$here/package_lint_check.sh" "$kind" "$work/$kind-none" "$source" 2>&1) || status=$?
        [ "$status" = 77 ] || problem "$kind: no package could be made: $(cat "$work/$kind.log")"
        left_out "$kind ($(sed -n 's/^skipped: //p' <<<"$said"))"
        continue
    fi
    said=$("$here/package_lint_check.sh" "$kind" "$work/$kind-none" "$source" 2>&1) || status=$?
    case $status in
    0) kinds+=("$kind") ;;
    77) left_out "$kind ($(sed -n 's/^skipped: //p' <<<"$said"))" ;;
    *) problem "the check fails on a sound $kind: $said" ;;
    esac
done
[ ${#kinds[@]} -gt 0 ] || judged_here "$here/package_lint_check.sh" deb "$work/deb-none" "$source"
for kind in "${kinds[@]}"; do
    case $kind in
    deb) row deb amd64 lint-tag "deb lint on blankvol_${version}_amd64.deb: W: blankvol: shared-library-lacks-prerequisites" ;;
    rpm) row rpm x86_64 lint-tag "rpm lint on blankvol-$version-1.x86_64.rpm: blankvol.x86_64: W: invalid-license Expat" ;;
    esac
done
finish "the lint check: fails on a spoiled package of ${kinds[*]}, passes each sound one"
