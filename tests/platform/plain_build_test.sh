#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The source builds as it is, with no configure step and warnings as
# errors: with the C++ compiler, for Windows with mingw-w64, and for 32-bit
# x86, whose build must replace an existing file over 2 GiB (the source,
# not the build system, asks for 64-bit file offsets).
# Usage: plain_build_test.sh SOURCE_DIR VERSION
set -euo pipefail
# shellcheck source=../test_lib.sh
source "$(dirname "$0")/../test_lib.sh"

src=$(realpath "$1")/src
version=$2
require_commands g++ c++
# Not among the package's build dependencies: they skip there.
optional_commands g++-mingw-w64-x86-64-win32 x86_64-w64-mingw32-g++-win32 -- g++-i686-linux-gnu i686-linux-gnu-g++
make_work_dir
cd "$work"

flags=(-std=c++20 -Wall -Wextra -Wpedantic -Werror)
posix=("$src/main.cpp" "$src/image_writer.cpp" "$src/platform_posix.cpp")
c++ "${flags[@]}" -o blankvol "${posix[@]}" || fail "c++ does not build the source as it is"
[ "$(./blankvol --version 2>&1)" = "blankvol version $version" ] || problem "the plain build is not blankvol $version"
x86_64-w64-mingw32-g++-win32 "${flags[@]}" -static -o blankvol.exe "$src/main.cpp" \
    "$src/image_writer.cpp" "$src/platform_windows.cpp" || fail "mingw-w64 does not build the source as it is"
i686-linux-gnu-g++ "${flags[@]}" -o blankvol-i686 \
    -Wl,--dynamic-linker=/usr/i686-linux-gnu/lib/ld-linux.so.2 -Wl,-rpath,/usr/i686-linux-gnu/lib \
    "${posix[@]}" || fail "i686-linux-gnu-g++ does not build the source as it is"

# An offset past 2^31 is what a 32-bit file call without large-file
# support cannot reach.
truncate -s 3G big.img
big=$(stat -c %s big.img)
[ "$big" -gt 2147483648 ] || fail "big.img is $big bytes, not over 2 GiB"
status=0
./blankvol-i686 -f -s 1 big.img 2>i686.err || status=$?
[ "$status" = 0 ] && [ "$(stat -c %s big.img)" = 1048576 ] ||
    problem "the plain i686 build ends with $status over a $big-byte file, leaving $(stat -c %s big.img) bytes: $(cat i686.err)"

finish "plain compiler calls: the source builds for this machine, Windows and i686, which replaces a $big-byte file"
