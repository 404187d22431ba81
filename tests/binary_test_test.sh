#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# binary_test.sh, which judges what each platform preset and download
# builds, fails on programs spoiled for each of its checks: this machine's
# tool judged as another target's, as a static musl build, and as a
# Mach-O; a soft-float program as armhf and a hard-float one as armel; an
# i686 program that names the system's loader; a static glibc program as
# musl. It passes the programs it should.
# Usage: binary_test_test.sh TOOL
set -euo pipefail
source "$(dirname "$0")/test_lib.sh"

# Tools of the platform builds, which the package does not declare.
optional_commands file file
optional_commands binutils readelf
here=$(realpath "$(dirname "$0")")
tool=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# judged WANT TARGET [--static] PROGRAM: binary_test.sh passes it or fails it.
judged() {
    local want=$1 status=0
    shift
    "$here/binary_test.sh" "$@" >"$work/judged.log" 2>&1 || status=$?
    case $want:$status in
    pass:0 | fail:1) ;;
    *) problem "binary_test.sh $*: status $status, where it should $want: $(cat "$work/judged.log")" ;;
    esac
}

# This machine's target, as binary_test.sh names it.
case $(uname -m) in
x86_64) host=linux-x86_64 ;;
aarch64) host=linux-aarch64 ;;
i686) host=linux-i686 ;;
s390x) host=linux-s390x ;;
ppc64le) host=linux-ppc64el ;;
riscv64) host=linux-riscv64 ;;
*) skip "no target name for this machine, $(uname -m)" ;;
esac
judged pass "$host" "$tool"
judged fail "$host" --static "$tool"
for target in linux-aarch64 linux-i686 linux-x86_64 macos-x86_64 windows-x86_64; do
    [ "$target" != "$host" ] || continue
    judged fail "$target" "$tool"
    grep -qF "is no $target program" "$work/judged.log" ||
        problem "binary_test.sh $target fails this machine's tool for another reason: $(cat "$work/judged.log")"
done
judged fail linux-x86_64-musl "$tool"

printf 'int main(void) { return 0; }\n' >"$work/main.c"
# compiled NAME COMPILER ARGS...: builds main.c when this machine has the compiler.
compiled() {
    local name=$1 compiler=$2
    shift 2
    command -v "$compiler" >/dev/null || {
        [ "${CI:-}" != true ] || problem "$compiler is not installed; CI must install it"
        return 1
    }
    "$compiler" -o "$work/$name" "$work/main.c" "$@"
}
if compiled soft-float arm-linux-gnueabi-gcc && compiled hard-float arm-linux-gnueabihf-gcc; then
    judged fail linux-armhf "$work/soft-float"
    judged fail linux-armel "$work/hard-float"
    judged pass linux-armhf "$work/hard-float"
    judged pass linux-armel "$work/soft-float"
fi
if compiled i686-system-loader i686-linux-gnu-gcc &&
    compiled i686-own-loader i686-linux-gnu-gcc -Wl,--dynamic-linker=/usr/i686-linux-gnu/lib/ld-linux.so.2; then
    judged fail linux-i686 "$work/i686-system-loader"
    judged pass linux-i686 "$work/i686-own-loader"
fi
if [ "$host" = linux-x86_64 ] && compiled static-glibc gcc -static; then
    judged fail linux-x86_64-musl "$work/static-glibc"
    judged pass linux-x86_64 --static "$work/static-glibc"
fi

[ "$failures" -eq 0 ] || exit 1
echo "binary checks: each fails on a program spoiled for it"
