#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# package_install_check.sh fails on packages spoiled for it, each made by
# spoiled_package.sh from a release archive, for each kind of package: a
# file missing, a file in the wrong place, a binary other than the
# archive's, a file left after removal, and (msi) a PATH entry left; and
# passes each made from the same copy of the recipes unspoiled.
# Usage: package_install_check_test.sh DIST_DIR SOURCE VERSION
set -euo pipefail
here=$(realpath "$(dirname "$0")")
# shellcheck source=../tests/test_lib.sh
source "$here/../tests/test_lib.sh"
dist=$(realpath "$1") source=$(realpath "$2") version=$3
make_work_dir
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git -C "$source" log -1 --format=%ct 2>/dev/null || date +%s)}

# row KIND ARCH TARGET SPOIL MESSAGE: the check on KIND's package for ARCH,
# made from TARGET's archive spoiled as SPOIL, fails saying MESSAGE (with
# SPOIL none, passes).
row() {
    local kind=$1 arch=$2 target=$3 spoil=$4 message=$5 archive out name
    case $target in
    windows-*) archive=$dist/blankvol-$version-$target.zip ;;
    *) archive=$dist/blankvol-$version-$target.tar.gz ;;
    esac
    out=$work/$kind-$spoil
    mkdir "$out"
    name=$("$here/spoiled_package.sh" "$spoil" "$kind" "$archive" "$arch" "$out" "$source" 2>"$out.log") ||
        { problem "$kind-$spoil: the package could not be made: $(cat "$out.log")"; return; }
    judged_by "$kind-$spoil" "$message" "$here/package_install_check.sh" "$kind" "$out/$name" "$archive" "$source"
}
# started KIND ARCH TARGET SPOIL MESSAGE: the row, run beside the others
# (each has a root or prefix of its own); `ended_rows` reports them all.
started=()
started() {
    local log=$work/row-${#started[@]}.log
    (row "$@") >"$log" 2>&1 &
    started+=("$log")
}
ended_rows() {
    local log
    wait
    for log in "${started[@]}"; do
        if grep -q '^FAIL: ' "$log"; then
            cat "$log" >&2
            failures=$((failures + $(grep -c '^FAIL: ' "$log")))
        fi
    done
}

kinds=()
# A kind whose check skips here is left out, saying why; if every kind's
# does, this test skips too.
for kind in deb rpm arch msi; do
    case $kind in
    deb) arch=amd64 target=linux-x86_64 ;;
    rpm | arch) arch=x86_64 target=linux-x86_64 ;;
    msi) arch=x64 target=windows-x86_64 ;;
    esac
    status=0
    said=$(row "$kind" "$arch" "$target" none "" 2>&1) || status=$?
    if grep -q '^skipped: ' <<<"$said"; then
        left_out "$kind ($(sed -n 's/^skipped: //p' <<<"$said" | head -n 1))"
    elif [ "$status" != 0 ] || grep -q FAIL <<<"$said"; then
        problem "the check fails on a sound $kind: $said"
    else
        kinds+=("$kind")
    fi
done
[ ${#kinds[@]} -gt 0 ] || judged_here "$here/package_install_check.sh" deb /nonexistent /nonexistent "$source"

for kind in "${kinds[@]}"; do
    case $kind in
    deb)
        started deb amd64 linux-x86_64 missing "missing after install: /usr/share/zsh/vendor-completions/_blankvol"
        started deb amd64 linux-x86_64 misplaced "a file the package must not hold: /usr/share/fish/completions/blankvol.fish"
        started deb amd64 linux-x86_64 other-binary "/usr/bin/blankvol is not the archive's binary"
        started deb amd64 linux-x86_64 left "left after removal: /usr/share/blankvol-left"
        ;;
    rpm)
        started rpm x86_64 linux-x86_64 missing "missing after install: /usr/share/zsh/site-functions/_blankvol"
        started rpm x86_64 linux-x86_64 misplaced "a file the package must not hold: /usr/share/fish/completions/blankvol.fish"
        started rpm x86_64 linux-x86_64 other-binary "/usr/bin/blankvol is not the archive's binary"
        started rpm x86_64 linux-x86_64 left "left after removal: /usr/share/blankvol-left"
        ;;
    arch)
        # pacman runs an install script with the root's own shell, which an
        # empty root lacks: removal's check is shown failing on the others.
        started arch x86_64 linux-x86_64 missing "missing after install: /usr/share/zsh/site-functions/_blankvol"
        started arch x86_64 linux-x86_64 misplaced "a file the package must not hold: /usr/share/fish/completions/blankvol.fish"
        started arch x86_64 linux-x86_64 other-binary "/usr/bin/blankvol is not the archive's binary"
        ;;
    msi)
        folder="/drive_c/Program Files/blankvol"
        started msi x64 windows-x86_64 missing "missing after install: $folder/LICENSE"
        started msi x64 windows-x86_64 misplaced "a file the package must not hold: $folder/manual.txt"
        started msi x64 windows-x86_64 other-binary "$folder/blankvol.exe is not the archive's binary"
        started msi x64 windows-x86_64 left "left after removal: $folder/README.md"
        started msi x64 windows-x86_64 path-left 'PATH still holds C:\Program Files\blankvol\ after removal'
        ;;
    esac
done
ended_rows
finish "the install check: fails on each spoiled package of ${kinds[*]}, passes each sound one"
