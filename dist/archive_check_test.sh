#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# archive_check.sh fails on archives spoiled for it, each a release archive
# unpacked, changed in one way and packed again, and passes each packed
# again unchanged.
# Usage: archive_check_test.sh DIST_DIR SHIPPED VERSION SOURCE
set -euo pipefail
here=$(realpath "$(dirname "$0")")
# shellcheck source=../tests/test_lib.sh
source "$here/../tests/test_lib.sh"
require_commands python3 python3 -- binutils objcopy

dist=$1 shipped=$2 version=$3 source=$4
make_work_dir

# spoiled NAME TARGET MESSAGE SHELL_CODE: TARGET's archive, with SHELL_CODE
# run in its unpacked copy, fails with MESSAGE (passes, MESSAGE empty). A
# file's mode in the new archive is its mode in the old one, or 0644 for a
# new file; a MODES file there lists NAME MODE lines to set instead.
spoiled() {
    local name=$1 target=$2 message=$3 code=$4 top=blankvol-$version-$2 archive
    case $target in
    windows-*) archive=$top.zip ;;
    *) archive=$top.tar.gz ;;
    esac
    mkdir "$work/$name"
    cp -R "$shipped/$top" "$work/$name/$top"
    (cd "$work/$name/$top" && eval "$code")
    python3 - "$dist/$archive" "$work/$name/$top" "$work/$name/$archive" <<'PACK'
import io, pathlib, sys, tarfile, zipfile
old, top, new = sys.argv[1], pathlib.Path(sys.argv[2]), sys.argv[3]
if zipfile.is_zipfile(old):
    modes = {i.filename: i.external_attr >> 16 & 0o7777 for i in zipfile.ZipFile(old).infolist()}
else:
    modes = {m.name: m.mode for m in tarfile.open(old).getmembers()}
listed = top.parent / "MODES"
if listed.exists():
    for line in listed.read_text().split("\n"):
        if line:
            member, mode = line.split()
            modes[f"{top.name}/{member}"] = int(mode, 8)
files = sorted(p for p in top.iterdir() if p.is_file())
if new.endswith(".zip"):
    with zipfile.ZipFile(new, "w") as out:
        directory = zipfile.ZipInfo(f"{top.name}/")
        directory.external_attr = 0o40755 << 16
        out.writestr(directory, b"")
        for path in files:
            info = zipfile.ZipInfo(f"{top.name}/{path.name}")
            info.create_system = 3
            info.external_attr = (0o100000 | modes.get(info.filename, 0o644)) << 16
            out.writestr(info, path.read_bytes())
else:
    with tarfile.open(new, "w:gz") as out:
        info = tarfile.TarInfo(top.name)
        info.type, info.mode = tarfile.DIRTYPE, 0o755
        out.addfile(info)
        for path in files:
            data = path.read_bytes()
            info = tarfile.TarInfo(f"{top.name}/{path.name}")
            info.size, info.mode = len(data), modes.get(f"{top.name}/{path.name}", 0o644)
            out.addfile(info, io.BytesIO(data))
PACK
    # Its sum beside it, as the downloads have one.
    (cd "$work/$name" && sha256sum "$archive" >"$archive.sha256")
    judged_by "$name" "$message" "$here/archive_check.sh" "$work/$name/$archive" "$work/$name/$top" \
        "$target" "$source"
}

for target in linux-x86_64 linux-armhf macos-arm64 windows-x86_64; do
    spoiled "$target-as-shipped" "$target" "" :
done
spoiled no-fish-completion linux-x86_64 "holds, with modes: CHANGELOG.md 644 LICENSE 644 README.md 644 _blankvol 644 blankvol 755 blankvol.1 644 blankvol.bash 644 " \
    'rm blankvol.fish'
spoiled extra-file linux-x86_64 "holds, with modes:" 'touch notes.txt'
spoiled tool-not-executable linux-x86_64 "blankvol 644" 'echo "blankvol 644" >../MODES'
spoiled other-completion linux-x86_64 "blankvol.bash is not the tree's completion/blankvol.bash" \
    'echo "# more" >>blankvol.bash'
spoiled other-manual-page linux-armhf "blankvol.1 is not the tree's man/blankvol.1" 'printf "%s\n" ".TH MORE" >>blankvol.1'
spoiled other-readme macos-arm64 "README.md is not the tree's dist/README.unix.md for macos-arm64" 'echo >>README.md'
spoiled other-target-readme linux-armhf "README.md is not the tree's dist/README.unix.md for linux-armhf" \
    'sed -i s/linux-armhf/linux-armel/g README.md'
spoiled no-check-line linux-riscv64 "README.md has no check block" \
    "sed -i '/^sha256sum -c /d' README.md"
spoiled dangling-link windows-x86_64 "CHANGELOG.md links to docs/platforms.md, which the archive does not hold" \
    'echo "[more](docs/platforms.md)" >>CHANGELOG.md'
spoiled not-stripped linux-x86_64 "is not stripped" 'objcopy --add-symbol spare=.text:0,global blankvol'
spoiled build-path linux-armhf "holds the path it was built at, $source" "printf '%s' '$source' >>blankvol"
spoiled not-static linux-x86_64 "is not the linux-x86_64 program it should be" "cp '$(type -P true)' blankvol"
spoiled macos-page-changed macos-arm64 "page 1 of" \
    'perl -0777 -pi -e "substr(\$_, 5000, 1) ^= chr(1)" blankvol'
spoiled manual-text-utf8 windows-x86_64 "blankvol.txt is not the tree's manual page as ASCII text" \
    "groff -man -Tutf8 -P-cbou '$source/man/blankvol.1' >blankvol.txt 2>/dev/null"
spoiled manual-text-lf windows-x86_64 "blankvol.txt is not the tree's manual page" "sed -i 's/\\r\$//' blankvol.txt"
spoiled no-windows-notes windows-x86_64 "holds, with modes:" 'rm WINDOWS.txt'
spoiled readme-lf windows-x86_64 "README.md has a line without Windows' line end" "sed -i 's/\r\$//' README.md"
spoiled licence-lf windows-x86_64 "LICENSE is not the tree's LICENSE with CRLF line ends" "sed -i '1s/\r\$//' LICENSE"

finish "archive check: fails on a file missing or extra, a mode, other texts, a Windows text with a Unix line end, a binary unstripped, not static, with the build path or its signature broken; passes each archive as shipped"
