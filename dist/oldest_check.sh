#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# README's table of downloads holds: every archive has a row (one for each
# machine it is for), none twice; each Linux
# binary runs under qemu as each processor its row's last column names; each
# macOS binary loads on the version its row names and no older one.
# Usage: oldest_check.sh README SHIPPED VERSION
#   SHIPPED: where the archives were unpacked, one directory each.
set -euo pipefail
here=$(dirname "$0")
# shellcheck source=../tests/test_lib.sh
source "$here/../tests/test_lib.sh"

readme=$1 shipped=$2 version=$3
require_commands python3 python3

# The table's rows, a line each: archive, oldest, models, with tabs between.
rows=$(awk -F' [|] ' '
    /^[|] shows [|]/ { on = 1; next }
    on && !/^[|]/ { exit }
    on && /^[|] `/ {
        archive = $3; gsub(/`/, "", archive)
        models = $5; sub(/ *[|]$/, "", models); sub(/ *[(].*/, "", models); gsub(/[`,]/, "", models)
        oldest = $4; sub(/ *[|]$/, "", oldest)
        print archive "\t" oldest "\t" models
    }' "$readme")
[ -n "$rows" ] || fail "$readme has no table of downloads (a header starting '| shows |')"

# qemu_for ARCH: the qemu-user program for a Linux archive's architecture.
qemu_for() {
    case $1 in
    i686) echo qemu-i386 ;;
    armhf | armel) echo qemu-arm ;;
    ppc64el) echo qemu-ppc64le ;;
    *) echo "qemu-$1" ;;
    esac
}

checked=0
for directory in "$shipped"/blankvol-"$version"-*/; do
    top=$(basename "$directory")
    target=${top#blankvol-"$version"-}
    case $target in
    windows-*) archive=$top.zip ;;
    *) archive=$top.tar.gz ;;
    esac
    # One row for each machine it is for: armhf is for armv7l and armv8l.
    row=$(awk -F'\t' -v a="$archive" '$1 == a' <<<"$rows")
    [ -n "$row" ] || { problem "$archive has no row in $readme's table"; continue; }
    [ -z "$(sort <<<"$row" | uniq -d)" ] || problem "$archive has the same row twice in $readme's table"
    IFS=$'\t' read -r _ oldest _ <<<"$row"
    models=$(cut -f3 <<<"$row" | tr '\n' ' ')
    models=${models% }
    case $target in
    linux-*)
        arch=${target#linux-}
        qemu=$(qemu_for "$arch")
        require_commands qemu-user "$qemu"
        [ -n "$models" ] || problem "$archive's row names no qemu model"
        for model in $models; do
            status=0
            out=$("$qemu" -cpu "$model" "$directory/blankvol" --version 2>&1) || status=$?
            if [ "$status" -ne 0 ] || [ "$out" != "blankvol version $version" ]; then
                problem "$target does not run as -cpu $model: status $status, '$out'"
            fi
            checked=$((checked + 1))
        done
        ;;
    macos-*)
        loads_on=$(python3 "$here/macho.py" minos "$directory/blankvol")
        [ "$oldest" = "macOS $loads_on" ] ||
            problem "$target loads on macOS $loads_on and later; its row says '$oldest'"
        checked=$((checked + 1))
        ;;
    esac
done
[ "$checked" -gt 0 ] || fail "no archive under $shipped was checked"
finish "$checked processors and systems, as README's table names them"
