#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# binary_check.sh, which judges what each platform preset and download
# builds, fails on programs spoiled for each of its checks: this machine's
# tool judged as another target's, as a static musl build, and as a
# Mach-O; a soft-float program as armhf and a hard-float one as armel; an
# i686 program that names the system's loader; a static glibc program as
# musl; a shared object as static; a Mach-O of each architecture as the
# other's. It passes the programs it should.
# Usage: binary_check_test.sh TOOL
set -euo pipefail
# shellcheck source=../test_lib.sh
source "$(dirname "$0")/../test_lib.sh"

# Tools of the platform builds, which the package does not declare.
optional_commands file file -- binutils readelf
here=$(realpath "$(dirname "$0")")
tool=$(realpath "$1")
make_work_dir

# judged MESSAGE TARGET [--static] PROGRAM: binary_check.sh fails it,
# saying MESSAGE, or, with MESSAGE empty, passes it.
judged() {
    local message=$1
    shift
    judged_by "binary_check.sh $*" "$message" "$here/binary_check.sh" "$@"
}

# This machine's target, as binary_check.sh names it.
case $(uname -m) in
x86_64) host=linux-x86_64 ;;
aarch64) host=linux-aarch64 ;;
i686) host=linux-i686 ;;
s390x) host=linux-s390x ;;
ppc64le) host=linux-ppc64el ;;
riscv64) host=linux-riscv64 ;;
*) skip "no target name for this machine, $(uname -m)" ;;
esac
judged "" "$host" "$tool"
judged "$tool is not static" "$host" --static "$tool"
for target in linux-aarch64 linux-i686 linux-x86_64 macos-x86_64 windows-x86_64; do
    [ "$target" != "$host" ] || continue
    judged "$tool is no $target program" "$target" "$tool"
done
judged "$tool is not static" linux-x86_64-musl "$tool"

printf 'int main(void) { return 0; }\n' >"$work/main.c"
# compiled NAME PACKAGE COMPILER ARGS...: builds main.c when this machine has
# the compiler; else the rows that need it are left out, and named.
compiled() {
    local name=$1 package=$2 compiler=$3
    shift 3
    command -v "$compiler" >/dev/null || {
        left_out "the $name rows: $compiler is not installed (Debian package $package)"
        return 1
    }
    "$compiler" -o "$work/$name" "$work/main.c" "$@"
}
# Each pair is tried whole, so that one missing compiler names its rows.
arm=0
compiled soft-float gcc-arm-linux-gnueabi arm-linux-gnueabi-gcc && arm=$((arm + 1))
compiled hard-float gcc-arm-linux-gnueabihf arm-linux-gnueabihf-gcc && arm=$((arm + 1))
if [ "$arm" = 2 ]; then
    judged "$work/soft-float is not hard-float" linux-armhf "$work/soft-float"
    judged "$work/hard-float is not soft-float" linux-armel "$work/hard-float"
    judged "" linux-armhf "$work/hard-float"
    judged "" linux-armel "$work/soft-float"
fi
if compiled i686-system-loader gcc-i686-linux-gnu i686-linux-gnu-gcc &&
    compiled i686-own-loader gcc-i686-linux-gnu i686-linux-gnu-gcc \
        -Wl,--dynamic-linker=/usr/i686-linux-gnu/lib/ld-linux.so.2; then
    judged "$work/i686-system-loader names the loader" linux-i686 "$work/i686-system-loader"
    judged "" linux-i686 "$work/i686-own-loader"
fi
if [ "$host" = linux-x86_64 ] && compiled static-glibc gcc gcc -static; then
    judged "$work/static-glibc is built with glibc" linux-x86_64-musl "$work/static-glibc"
    judged "" linux-x86_64 --static "$work/static-glibc"
fi
# A shared object names no loader, but is no static program either.
if [ "$host" = linux-x86_64 ] && compiled shared-object gcc gcc -shared -fPIC; then
    judged "$work/shared-object is not static" linux-x86_64 --static "$work/shared-object"
fi
# A Mach-O header of each architecture (magic, CPU type and subtype, an
# executable), which file(1) names as it would the program: each is no
# program of the other architecture.
# le32 N...: each N as four bytes, least significant first.
le32() {
    local n
    for n in "$@"; do
        printf '%b' "$(printf '\\x%02x\\x%02x\\x%02x\\x%02x' $((n & 255)) $((n >> 8 & 255)) \
            $((n >> 16 & 255)) $((n >> 24 & 255)))"
    done
}
le32 0xFEEDFACF 0x01000007 3 2 0 0 0 >"$work/macho-x86_64"
le32 0xFEEDFACF 0x0100000C 0 2 0 0 0 >"$work/macho-arm64"
judged "$work/macho-x86_64 is no macos-arm64 program" macos-arm64 "$work/macho-x86_64"
judged "$work/macho-arm64 is no macos-x86_64 program" macos-x86_64 "$work/macho-arm64"

finish "binary checks: each fails on a program spoiled for it"
