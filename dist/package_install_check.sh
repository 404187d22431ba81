#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A package, as its system's own manager installs, upgrades and removes it in
# a root that holds nothing of blankvol's: apt in a fresh Debian root,
# rpm --root and pacman --root in an empty folder, msiexec in a fresh wine
# prefix. The upgrade starts from the same recipe's package of version 0.9,
# spoiled as an earlier release with a file elsewhere; package_steps.sh says
# what each step must leave.
# Usage: package_install_check.sh KIND PACKAGE ARCHIVE SOURCE [QEMU]
#   KIND     deb, rpm, arch or msi
#   ARCHIVE  the release archive PACKAGE was made from, whose binary the
#            installed tool must be
#   SOURCE   the tree whose recipes made PACKAGE
#   QEMU     the qemu-user that runs a foreign binary
set -euo pipefail
# shellcheck source=../tests/test_lib.sh
source "$(dirname "$0")/../tests/test_lib.sh"
[ $# -ge 4 ] || fail "usage: package_install_check.sh KIND PACKAGE ARCHIVE SOURCE [QEMU]"
kind=$1 package=$(realpath "$2") archive=$(realpath "$3") source=$(realpath "$4") qemu=${5:-}
here=$(dirname "$(realpath "$0")")

case $kind in
deb)
    manager=apt
    require_commands dpkg dpkg-deb -- mmdebstrap mmdebstrap
    ;;
rpm)
    manager=rpm
    require_commands rpm rpmbuild rpm -- util-linux unshare
    ;;
arch)
    manager=pacman
    require_commands makepkg makepkg -- pacman-package-manager pacman -- libarchive-tools bsdtar -- fakeroot fakeroot \
        -- util-linux unshare
    ;;
msi)
    manager=msiexec
    require_commands wixl wixl -- msitools msibuild msiinfo -- faketime faketime -- wine wine
    ;;
*) fail "no such kind of package: $kind" ;;
esac
[ -z "$qemu" ] || require_commands qemu-user "$qemu"
require_commands python3 python3
[ -f "$package" ] || fail "there is no $package"
# rpm and pacman act as root on the root they are given: in a user
# namespace of their own, as root there, for a user who is not.
if [ "$manager" = rpm ] || [ "$manager" = pacman ]; then
    unshare --user --map-root-user true 2>/dev/null || skip "this kernel gives no user namespace, where $manager would run as root"
fi

make_work_dir
export TMPDIR=$work/tmp
mkdir "$TMPDIR"
own_home "$work"
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
    SOURCE_DATE_EPOCH=$(git -C "$source" log -1 --format=%ct 2>/dev/null || date +%s)
    export SOURCE_DATE_EPOCH
fi

# The archive's binary, as the archive holds it.
mkdir "$work/archive"
case $archive in
*.zip) (cd "$work/archive" && python3 -m zipfile -e "$archive" .) ;;
*) tar -xzf "$archive" -C "$work/archive" ;;
esac
binary=$(find "$work/archive" -type f \( -name blankvol -o -name blankvol.exe \))

# The earlier release to upgrade from: its architecture as PACKAGE's.
case $kind in
deb) arch=$(dpkg-deb -f "$package" Architecture) ;;
rpm) arch=$(rpm -qp --nosignature --qf '%{ARCH}' "$package" 2>/dev/null) ;;
arch) arch=$(bsdtar -xOf "$package" .PKGINFO | sed -n 's/^arch = //p') ;;
msi) arch=$(msiinfo suminfo "$package" | sed -n 's/^Template: \([A-Za-z0-9]*\);.*/\1/p' | tr '[:upper:]' '[:lower:]') ;;
esac
mkdir "$work/older"
older=$work/older/$("$here/spoiled_package.sh" misplaced "$kind" "$archive" "$arch" "$work/older" "$source" 0.9 2>"$work/older.log") ||
    fail "the earlier release's package could not be made: $(cat "$work/older.log")"

steps=(bash "$here/package_steps.sh")
case $manager in
apt)
    # A fresh Debian root with man and bash-completion, where the steps run
    # as a user of Debian runs them, as root in that root.
    # For a user who is not root, mmdebstrap makes the root in a user
    # namespace whose root is one of the user's subordinate ids, which must
    # reach its temporary folder and the files it copies in: a folder of
    # the test's own, searchable all the way down, under TMPDIR where that
    # is so, else under /var/tmp.
    unshared=$TMPDIR
    if [ "$(id -u)" != 0 ]; then
        grep -q "^$(id -un):" /etc/subuid 2>/dev/null ||
            skip "mmdebstrap needs subordinate ids for $(id -un) in /etc/subuid to make a root for a user who is not root"
        searchable() {
            local dir=$1
            while [ "$dir" != / ]; do
                [ $((0$(stat -c %a "$dir") & 1)) -ne 0 ] || return 1
                dir=$(dirname "$dir")
            done
        }
        chmod 711 "$work"
        searchable "$work" || { make_work_dir /var/tmp && chmod 711 "$work"; }
        unshared=$work/unshared
        mkdir -m 1777 "$unshared"
    fi
    mkdir -m 755 "$work/in"
    cp "$here/package_steps.sh" "$package" "$older" "$work/in/"
    cp "$binary" "$work/in/archive-blankvol"
    chmod a+r "$work/in"/*
    inside=/blankvol-check
    in=$inside/$(basename "$package")
    status=0
    TMPDIR=$unshared mmdebstrap --quiet --variant=apt --include=man-db,bash-completion --format=null \
        --customize-hook="mkdir \"\$1$inside\"" \
        --customize-hook="copy-in $(printf '%q ' "$work/in"/*) $inside" \
        --customize-hook="mkdir \"\$1$inside/work\"" \
        --customize-hook="chroot \"\$1\" bash $inside/package_steps.sh apt / $in $inside/$(basename "$older") $inside/archive-blankvol $inside/work" \
        bookworm "$work/none" >"$work/log" 2>&1 <&- || status=$?
    cat "$work/log"
    grep -q '^== apt: install' "$work/log" ||
        skip "mmdebstrap made no Debian root here (status $status; it needs a Debian mirror): $(grep '^E: ' "$work/log" | tail -n 1)"
    [ "$status" = 0 ] || fail "the package's steps failed in a fresh Debian root (mmdebstrap status $status)"
    ;;
msiexec)
    status=0
    "${steps[@]}" msiexec "$work/prefix" "$package" "$older" "$binary" "$work" || status=$?
    "$source/toolchains/wine-run" "$work/prefix" --stop
    [ "$status" = 0 ] || fail "the package's steps failed"
    ;;
*)
    mkdir "$work/root"
    unshare --user --map-root-user "${steps[@]}" "$manager" "$work/root" "$package" "$older" "$binary" "$work" ${qemu:+"$qemu"} ||
        fail "the package's steps failed"
    ;;
esac
finish "$(basename "$package") installs, upgrades and is removed by $manager, as a user does"
