#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# empty_root_check.sh fails on stand-ins for the tool, each a small static
# program built here that spoils one thing, and passes the one that spoils
# nothing.
# Usage: empty_root_check_test.sh
set -euo pipefail
here=$(realpath "$(dirname "$0")")
# shellcheck source=../tests/test_lib.sh
source "$here/../tests/test_lib.sh"
require_commands gcc gcc

make_work_dir
cat >"$work/stand_in.c" <<'C'
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>
#ifndef VERSION
#define VERSION "1.0"
#endif
#ifndef BYTE
#define BYTE 0
#endif
int main(int argc, char **argv) {
    if (argc == 2 && strcmp(argv[1], "--version") == 0) {
        puts("blankvol version " VERSION);
        return 0;
    }
    fprintf(stderr, "blankvol: Initializing (\"zeroing\") 1MB image %s.\n", argv[3]);
    int fd = open(argv[3], O_WRONLY | O_CREAT | O_EXCL, 0644);
    static char chunk[512];
    memset(chunk, BYTE, sizeof chunk);
    for (int i = 0; i < 2048; i++)
        if (write(fd, chunk, sizeof chunk) != sizeof chunk) return 1;
#ifdef LEFTOVER
    close(open("/left.tmp", O_WRONLY | O_CREAT, 0644));
#endif
    fputs("blankvol: Done.\n", stderr);
    return close(fd) != 0;
}
C
# stand_in NAME [LINK] [-DMACRO...]: the stand-in, static unless LINK is
# "dynamic".
stand_in() {
    local name=$1 link=-static
    shift
    if [ "${1-}" = dynamic ]; then
        link=
        shift
    fi
    mkdir "$work/$name"
    gcc -O1 $link "$@" -o "$work/$name/blankvol" "$work/stand_in.c"
}
judged() {
    judged_by "$1" "$2" "$here/empty_root_check.sh" "$work/$1/blankvol"
}

stand_in sound
# Where the check skips (no chroot, no user namespace), so does this.
judged_here "$here/empty_root_check.sh" "$work/sound/blankvol"
judged sound ""
stand_in longer-version '-DVERSION="1.0.1"'
judged longer-version "--version printed: blankvol version 1.0.1"
stand_in leftover -DLEFTOVER
judged leftover "the root holds: a.img blankvol left.tmp"
stand_in not-zeros -DBYTE=1
judged not-zeros "/a.img is not 1 MiB of zeros"
stand_in needs-a-loader dynamic
judged needs-a-loader "--version failed"

# Where the machine has no chroot, the check skips naming its package: the
# sbin folders hidden behind an empty one, in a mount namespace of its own.
mkdir "$work/empty"
map=()
[ "$(id -u)" = 0 ] || map=(--map-root-user)
if unshare --mount "${map[@]}" mount --bind "$work/empty" /usr/sbin 2>/dev/null; then
    skipped_by no-chroot "chroot is not installed (Debian package coreutils)" \
        unshare --mount "${map[@]}" bash -c 'for dir in /usr/sbin /usr/local/sbin; do
            mount --bind "$1" "$dir"; done; exec "$2" "$3"' hide "$work/empty" "$here/empty_root_check.sh" \
        "$work/sound/blankvol"
else
    left_out "the row without chroot (no mount namespace here)"
fi

finish "empty-root check: fails on a longer version, a file left, an image not of zeros, a loader wanted; skips without chroot; passes the sound stand-in"
