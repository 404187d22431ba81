#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# One unpacked archive holds exactly its files: the tree's LICENSE,
# CHANGELOG.md, manual page and completions byte for byte (a Windows zip:
# the manual page as ASCII text, as groff makes it from the tree's, and
# WINDOWS.txt, and every text with CRLF line ends), its own README (dist/README.*.md
# for its target) whose links all resolve inside it, and a stripped binary
# of its target that needs nothing a download cannot bring: a static ELF
# for Linux, a static PIE where the C library has one; a Mach-O importing
# only libSystem for macOS, signed where Apple silicon needs it; a Windows
# exe as windows_exe_check.sh reads it. None holds the path it was built at.
# Usage: archive_check.sh ARCHIVE DIR TARGET SOURCE
#   DIR is where ARCHIVE was unpacked; the modes are read from ARCHIVE,
#   since an unpack applies the caller's umask to them.
set -euo pipefail
# shellcheck source=../tests/test_lib.sh
source "$(dirname "$0")/../tests/test_lib.sh"

archive=$1 dir=$2 target=$3 source=$4
require_commands file file -- python3 python3
[ -d "$dir" ] || fail "$dir was not unpacked"
make_work_dir

# same ARCHIVE_FILE TREE_FILE [WHAT]: the same bytes, but for Windows' line
# ends in a Windows zip; else a problem naming WHAT (the tree's file).
crlf=
same() {
    local what=${3:-the tree\'s ${2#"$source"/}}
    if [ -n "$crlf" ]; then
        sed 's/$/\r/' "$2" | cmp -s - "$dir/$1" || problem "$1 is not $what with CRLF line ends"
    else
        cmp -s "$dir/$1" "$2" || problem "$1 is not $what"
    fi
}

# Each member below the archive's one directory, with its mode as stored.
listing=$(python3 - "$archive" "$(basename "$dir")" <<'LIST'
import sys, tarfile, zipfile
path, top = sys.argv[1], sys.argv[2] + "/"
if zipfile.is_zipfile(path):
    members = [(i.filename, i.external_attr >> 16) for i in zipfile.ZipFile(path).infolist()]
else:
    members = [(m.name + "/" * m.isdir(), m.mode) for m in tarfile.open(path).getmembers()]
for name, mode in sorted(members):
    if not name.startswith(top):
        print(f"{name} outside {top}")
    elif name != top:
        print(f"{name[len(top):].rstrip('/')} {mode & 0o7777:o}")
LIST
)
case $target in
windows-*)
    require_commands groff-base groff
    want=$'CHANGELOG.md 644\nLICENSE 644\nREADME.md 644\nWINDOWS.txt 644\nblankvol.exe 755\nblankvol.txt 644'
    binary=$dir/blankvol.exe
    # The texts as Notepad reads them right: ASCII, with CRLF line ends.
    groff -man -Tascii -P-cbou "$source/man/blankvol.1" 2>/dev/null | sed 's/$/\r/' | cmp -s - "$dir/blankvol.txt" ||
        problem "blankvol.txt is not the tree's manual page as ASCII text with CRLF line ends"
    sed 's/$/\r/' "$source/dist/WINDOWS.txt" | cmp -s - "$dir/WINDOWS.txt" ||
        problem "WINDOWS.txt is not the tree's dist/WINDOWS.txt with CRLF line ends"
    for text in blankvol.txt WINDOWS.txt; do
        ! LC_ALL=C grep -q '[^[:print:][:space:]]' "$dir/$text" || problem "$text holds bytes outside ASCII"
    done
    # Every text of the zip ends each line so, the tree's as well.
    for text in "$dir"/*; do
        [ "$text" != "$binary" ] || continue
        ! LC_ALL=C grep -qv $'\r$' "$text" || problem "$(basename "$text") has a line without Windows' line end"
    done
    crlf=1
    ;;
*)
    want=$'CHANGELOG.md 644\nLICENSE 644\nREADME.md 644\n_blankvol 644\nblankvol 755\nblankvol.1 644\nblankvol.bash 644\nblankvol.fish 644'
    binary=$dir/blankvol
    same blankvol.1 "$source/man/blankvol.1"
    same blankvol.bash "$source/completion/blankvol.bash"
    same _blankvol "$source/completion/_blankvol"
    same blankvol.fish "$source/completion/blankvol.fish"
    ;;
esac
[ "$listing" = "$want" ] || problem "$dir holds, with modes: $(tr '\n' ' ' <<<"$listing")"
# The archive's own README, which links only to what the archive holds.
case $target in
windows-*) readme=README.windows.md ;;
*) readme=README.unix.md ;;
esac
sed "s/@VERSION@/$(basename "$dir" | sed 's/^blankvol-//; s/-'"$target"'$//')/g; s/@TARGET@/$target/g" \
    "$source/dist/$readme" >"$work/readme"
same README.md "$work/readme" "the tree's dist/$readme for $target"
# Its check of the download (```sh check), run as written in a folder that
# holds what a user fetched, the archive and its sum, checks that archive.
if [ "$readme" = README.unix.md ]; then
    check=$(awk '/^```/ { if (on) exit; split($0, info, " "); on = (info[2] == "check"); next } on' "$dir/README.md")
    mkdir "$work/fetched"
    cp "$archive" "$work/fetched/"
    if [ -z "$check" ]; then
        problem "README.md has no check block (\`\`\`sh check)"
    elif ! cp "$archive.sha256" "$work/fetched/" 2>/dev/null; then
        problem "no $(basename "$archive").sha256 beside the archive"
    elif ! (cd "$work/fetched" && bash -euc "$check") >"$work/check.log" 2>&1 ||
        ! grep -qxF "$(basename "$archive"): OK" "$work/check.log"; then
        problem "README.md's check block does not check $(basename "$archive"): $(cat "$work/check.log")"
    fi
fi
for markdown in "$dir"/*.md; do
    while read -r link; do
        [ -e "$dir/$link" ] || problem "$(basename "$markdown") links to $link, which the archive does not hold"
    done < <(grep -o '](\([^)#:]*\))' "$markdown" | sed 's/^](//; s/)$//')
done
same LICENSE "$source/LICENSE"
same CHANGELOG.md "$source/CHANGELOG.md"
! grep -qF "$source" "$binary" || problem "$binary holds the path it was built at, $source"

# Static for Linux, and stripped, since nothing is left to debug it with.
# A static PIE, so that its addresses are random, except where Debian's C
# library ships no start file for one (docs/packaging.md says so).
type=$(file -b "$binary")
static=
case $target in
linux-armhf | linux-armel | linux-riscv64 | linux-s390x | linux-ppc64el) pie= ;;
*) pie=1 ;;
esac
case $target in
linux-*)
    static=--static
    [[ $type == *", stripped"* ]] || problem "$binary is not stripped: $type"
    require_commands binutils readelf
    kind=$(readelf -h "$binary" | sed -n 's/^ *Type: *\([A-Z]*\).*/\1/p')
    if [ -n "$pie" ]; then
        [ "$kind" = DYN ] || problem "$binary is not a static PIE: its type is $kind"
    else
        [ "$kind" = EXEC ] || problem "$binary is of type $kind; $target's C library has no static PIE, so it should be EXEC"
    fi
    ! grep -q INTERP <<<"$(readelf -l "$binary")" || problem "$binary names a loader (INTERP)"
    ;;
macos-*)
    require_commands llvm llvm-nm
    ! grep -q ' non-external ' <<<"$(llvm-nm -m "$binary")" || problem "$binary is not stripped: it keeps its local symbols"
    # Apple silicon runs only a program whose signature matches its pages.
    if [ "$target" = macos-arm64 ]; then
        python3 "$(dirname "$0")/macho.py" signature "$binary" || problem "$binary's ad-hoc signature does not hold"
    fi
    ;;
esac
"$(dirname "$0")/../tests/platform/binary_check.sh" "$target" ${static:+"$static"} "$binary" >/dev/null ||
    problem "$binary is not the $target program it should be"

finish "$target: $(tr '\n' ' ' <<<"$listing"); $type"
