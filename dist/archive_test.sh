#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# One unpacked archive holds exactly its files: the tree's README.md,
# LICENSE, manual page and completions byte for byte (a Windows zip: the
# manual page as plain text, as groff makes it from the tree's), and a
# binary of its target that needs nothing a download cannot bring: a
# static, stripped ELF for Linux, a Mach-O importing only libSystem for
# macOS, a Windows exe as windows_exe_test.sh reads it. None holds the
# path it was built at.
# Usage: archive_test.sh DIR TARGET SOURCE
set -euo pipefail
source "$(dirname "$0")/../tests/test_lib.sh"

dir=$1 target=$2 source=$3
require_commands file file
[ -d "$dir" ] || fail "$dir was not unpacked"

# same ARCHIVE_FILE TREE_FILE
same() {
    cmp -s "$dir/$1" "$2" || problem "$1 is not the tree's ${2#"$source"/}"
}

listing=$(cd "$dir" && find . -mindepth 1 -printf '%P %m\n' | sort)
case $target in
windows-*)
    require_commands groff-base groff
    want=$'LICENSE 644\nREADME.md 644\nblankvol.exe 755\nblankvol.txt 644'
    binary=$dir/blankvol.exe
    groff -man -Tutf8 -P-cbou "$source/man/blankvol.1" 2>/dev/null | cmp -s - "$dir/blankvol.txt" ||
        problem "blankvol.txt is not the tree's manual page as plain text"
    ;;
*)
    want=$'LICENSE 644\nREADME.md 644\n_blankvol 644\nblankvol 755\nblankvol.1 644\nblankvol.bash 644\nblankvol.fish 644'
    binary=$dir/blankvol
    same blankvol.1 "$source/man/blankvol.1"
    same blankvol.bash "$source/completion/blankvol.bash"
    same _blankvol "$source/completion/_blankvol"
    same blankvol.fish "$source/completion/blankvol.fish"
    ;;
esac
[ "$listing" = "$want" ] || problem "$dir holds, with modes: $(tr '\n' ' ' <<<"$listing")"
same README.md "$source/README.md"
same LICENSE "$source/LICENSE"
! grep -qF "$source" "$binary" || problem "$binary holds the path it was built at, $source"

type=$(file -b "$binary")
case $target in
linux-*)
    require_commands binutils readelf
    case $target in
    linux-x86_64) machine='ELF 64-bit LSB executable, x86-64' ;;
    linux-i686) machine='ELF 32-bit LSB executable, Intel 80386' ;;
    linux-aarch64) machine='ELF 64-bit LSB executable, ARM aarch64' ;;
    linux-armhf | linux-armel) machine='ELF 32-bit LSB executable, ARM, EABI5' ;;
    linux-riscv64) machine='ELF 64-bit LSB executable, UCB RISC-V' ;;
    linux-s390x) machine='ELF 64-bit MSB executable, IBM S/390' ;;
    linux-ppc64el) machine='ELF 64-bit LSB executable, 64-bit PowerPC' ;;
    *) fail "no such Linux target: $target" ;;
    esac
    [[ $type == "$machine"* ]] || problem "$binary is no $target program: $type"
    [[ $type == *"statically linked"* && $type == *", stripped"* ]] ||
        problem "$binary is not static and stripped: $type"
    ! readelf -l "$binary" | grep -q 'INTERP' || problem "$binary names a program interpreter"
    # The two 32-bit ARM ports differ only in how floats are passed.
    flags=$(readelf -h "$binary" | sed -n 's/^ *Flags: *//p')
    case $target in
    linux-armhf) [[ $flags == *"hard-float ABI"* ]] || problem "$binary is not hard-float: $flags" ;;
    linux-armel) [[ $flags == *"soft-float ABI"* ]] || problem "$binary is not soft-float: $flags" ;;
    esac
    ;;
macos-*)
    require_commands llvm llvm-objdump
    arch=${target#macos-}
    [[ $type == "Mach-O 64-bit $arch executable"* ]] || problem "$binary is no $target program: $type"
    libraries=$(llvm-objdump --macho --dylibs-used "$binary" | tail -n +2)
    ! grep -v '^[[:space:]]*/usr/lib/libSystem\.B\.dylib ' <<<"$libraries" | grep -q . ||
        problem "$binary imports: $libraries"
    ;;
windows-*)
    case $target in
    windows-x86_64) arch=x86-64 ;;
    windows-arm64) arch=Aarch64 ;;
    esac
    "$(dirname "$0")/../tests/windows_exe_test.sh" "$binary" "$arch" "$source/src/blankvol.manifest" \
        >/dev/null || problem "$binary is not the Windows program it should be"
    ;;
esac

[ "$failures" -eq 0 ] || exit 1
echo "$target: $(tr '\n' ' ' <<<"$listing"); $type"
