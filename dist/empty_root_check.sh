#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A Linux archive's binary needs nothing from the system it runs on: in a
# root that holds only the binary (and, for another architecture, qemu-user
# with its own libraries under /qemu, started through its own loader), it
# prints its version and makes a 1 MB image. A binary that wanted a loader
# or a library from /lib or /usr would find none there.
# Usage: empty_root_check.sh BINARY [QEMU]
set -euo pipefail
# shellcheck source=../tests/test_lib.sh
source "$(dirname "$0")/../tests/test_lib.sh"

binary=$1 qemu=${2-}
require_commands coreutils chroot
make_work_dir
root=$work/root
mkdir "$root"
cp "$binary" "$root/blankvol"
runner=()
if [ -n "$qemu" ]; then
    require_commands qemu-user "$qemu"
    mkdir "$root/qemu"
    cp "$(command -v "$qemu")" "$root/qemu/"
    loader=
    while read -r library; do
        cp "$library" "$root/qemu/"
        [[ $library == */ld-linux* ]] && loader=/qemu/$(basename "$library")
    done < <(ldd "$(command -v "$qemu")" | sed -n 's/.*=> \(\/[^ ]*\) .*/\1/p; s/^[[:space:]]*\(\/[^ ]*\) .*/\1/p')
    [ -n "$loader" ] || fail "no loader among $qemu's libraries"
    runner=("$loader" --library-path /qemu "/qemu/$qemu")
fi

# As root, a plain chroot; otherwise one in a user namespace of our own.
in_root() {
    if [ "$(id -u)" -eq 0 ]; then
        chroot "$root" "$@"
    else
        require_commands util-linux unshare
        unshare --user --map-root-user chroot "$root" "$@"
    fi
}

version=$(in_root "${runner[@]}" /blankvol --version 2>&1) || problem "--version failed: $version"
[ "$version" = "blankvol version 1.0" ] || problem "--version printed: $version"
made=$(in_root "${runner[@]}" /blankvol -s 1 /a.img 2>&1) || problem "making /a.img failed: $made"
[ "$made" = $'blankvol: Initializing ("zeroing") 1MB image /a.img.\nblankvol: Done.' ] ||
    problem "making /a.img printed: $made"
[ "$(stat -c %s "$root/a.img" 2>/dev/null)" = 1048576 ] && cmp -s -n 1048576 "$root/a.img" /dev/zero ||
    problem "/a.img is not 1 MiB of zeros"
left=$(cd "$root" && ls -A | tr '\n' ' ')
want="a.img blankvol ${qemu:+qemu }"
[ "$left" = "$want" ] || problem "the root holds: $left"

finish "$(basename "$(dirname "$binary")"): runs in a root of its own${qemu:+ (under $qemu)}, with nothing else but the image it made"
