#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Each program is one of its target: the machine (and for 32-bit ARM the
# float ABI, the one thing armhf and armel differ in), and what it needs at
# run time: a Linux build for i686 runs here with the cross C library's own
# loader, which the system's /lib/ld-linux.so.2 (from libc6-i386, another
# build of the C library) must not stand in for; a static build names no
# loader and, for musl, nothing of glibc; a Mach-O imports libSystem only; a
# Windows exe is judged by windows_exe_check.sh.
# Usage: binary_check.sh TARGET [--static] PROGRAM...
#   TARGET: linux-ARCH (x86_64 i686 aarch64 armhf armel riscv64 s390x
#   ppc64el), linux-x86_64-musl, macos-x86_64, macos-arm64, windows-x86_64,
#   windows-arm64
set -euo pipefail
here=$(realpath "$(dirname "$0")")
# shellcheck source=../test_lib.sh
source "$here/../test_lib.sh"

target=$1
shift
static=
if [ "${1-}" = --static ]; then
    static=1
    shift
fi
[ $# -gt 0 ] || fail "no program to judge"
require_commands file file

for program in "$@"; do
    [ -f "$program" ] || { problem "$program was not built"; continue; }
    type=$(file -b "$program")
    case $target in
    linux-*)
        require_commands binutils readelf
        case $target in
        linux-x86_64 | linux-x86_64-musl) machine='ELF 64-bit LSB .*, x86-64' ;;
        linux-i686) machine='ELF 32-bit LSB .*, Intel 80386' ;;
        linux-aarch64) machine='ELF 64-bit LSB .*, ARM aarch64' ;;
        linux-armhf | linux-armel) machine='ELF 32-bit LSB .*, ARM, EABI5' ;;
        linux-riscv64) machine='ELF 64-bit LSB .*, UCB RISC-V' ;;
        linux-s390x) machine='ELF 64-bit MSB .*, IBM S/390' ;;
        linux-ppc64el) machine='ELF 64-bit LSB .*, 64-bit PowerPC' ;;
        *) fail "no such Linux target: $target" ;;
        esac
        [[ $type =~ ^$machine ]] || problem "$program is no $target program: $type"
        flags=$(readelf -h "$program" | sed -n 's/^ *Flags: *//p')
        case $target in
        linux-armhf) [[ $flags == *"hard-float ABI"* ]] || problem "$program is not hard-float: $flags" ;;
        linux-armel) [[ $flags == *"soft-float ABI"* ]] || problem "$program is not soft-float: $flags" ;;
        esac
        interpreter=$(readelf -l "$program" | sed -n 's/.*\[Requesting program interpreter: \(.*\)\]$/\1/p')
        if [ -n "$static" ] || [ "$target" = linux-x86_64-musl ]; then
            [ -z "$interpreter" ] && [[ $type == *"statically linked"* || $type == *"static-pie linked"* ]] ||
                problem "$program is not static: $type"
        elif [ "$target" = linux-i686 ]; then
            [ "$interpreter" = /usr/i686-linux-gnu/lib/ld-linux.so.2 ] ||
                problem "$program names the loader '$interpreter', not the cross C library's"
        fi
        # glibc's start files, static or not, carry its ABI note; musl's none.
        if [ "$target" = linux-x86_64-musl ]; then
            ! grep -q NT_GNU_ABI_TAG <<<"$(readelf -n "$program")" &&
                ! grep -q GLIBC <<<"$(nm "$program" 2>/dev/null)" ||
                problem "$program is built with glibc"
        fi
        ;;
    macos-*)
        arch=${target#macos-}
        [[ $type == "Mach-O 64-bit $arch executable"* ]] || { problem "$program is no $target program: $type"; continue; }
        require_commands llvm llvm-objdump
        libraries=$(llvm-objdump --macho --dylibs-used "$program" | tail -n +2)
        ! grep -v '^[[:space:]]*/usr/lib/libSystem\.B\.dylib ' <<<"$libraries" | grep -q . ||
            problem "$program imports: $libraries"
        ;;
    windows-*)
        [[ $type == PE32* ]] || { problem "$program is no $target program: $type"; continue; }
        case $target in
        windows-x86_64) arch=x86-64 ;;
        windows-arm64) arch=Aarch64 ;;
        *) fail "no such Windows target: $target" ;;
        esac
        "$here/windows_exe_check.sh" "$program" "$arch" "$here/../../src/blankvol.manifest" >/dev/null ||
            problem "$program is not the Windows program it should be"
        ;;
    *) fail "no such target: $target" ;;
    esac
    echo "$program: $type"
done
[ "$failures" -eq 0 ] || exit 1
