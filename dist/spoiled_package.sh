#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes a package as dist/packages.sh does, from a copy of the recipes (or
# of the archive) spoiled one way, for the tests that must catch it:
#   misplaced     one file where that system does not put it (fish's
#                 completion in fish's own folder; the manual under another
#                 name): the earlier release an upgrade starts from
#   missing       one file left out (zsh's completion; the licence)
#   other-binary  the archive's binary with a byte more
#   left          a file the install makes that removal leaves (a
#                 maintainer script; for msi, a component kept)
#   path-left     (msi) the folder kept on PATH after removal
#   lint-tag      what lint must name: no lintian overrides (deb), a licence
#                 by no SPDX name (rpm)
#   none          nothing spoiled
# Usage: spoiled_package.sh SPOIL KIND ARCHIVE ARCH OUT SOURCE [VERSION]
#   The rest as packages.sh's; with VERSION, from the archive renamed as
#   that version's. SOURCE_DATE_EPOCH must be set (the copy is no git
#   tree). Prints the package's name.
set -euo pipefail
[ $# -ge 6 ] || { sed -n '16,19s/^# \{0,1\}//p' "$0" >&2; exit 2; }
spoil=$1 kind=$2 archive=$(realpath "$3") arch=$4 out=$5 source=$(realpath "$6") version=${7:-}
copy=$(mktemp -d "${TMPDIR:-/tmp}/blankvol-spoiled.XXXXXXXX")
trap 'rm -rf "$copy"' EXIT
mkdir -p "$copy/dist" "$copy/debian"
cp -R "$source/dist/packages" "$source/dist/packages.sh" "$copy/dist/"
cp "$source/debian/changelog" "$source/debian/copyright" "$copy/debian/"
recipes=$copy/dist/packages

# edit FILE SED-SCRIPT: the edit, which must change FILE.
edit() {
    local before
    before=$(cat "$1")
    sed -i -e "$2" "$1"
    [ "$(cat "$1")" != "$before" ] || { echo "spoiled_package.sh: '$2' changes nothing in $1" >&2; exit 1; }
}
case $spoil/$kind in
none/*) ;;
misplaced/deb) edit "$copy/dist/packages.sh" 's|fish/vendor_completions.d/|fish/completions/|' ;;
misplaced/rpm) edit "$recipes/blankvol.spec" 's|fish/vendor_completions.d|fish/completions|' ;;
misplaced/arch) edit "$recipes/PKGBUILD" 's|fish/vendor_completions.d/|fish/completions/|' ;;
misplaced/msi) edit "$recipes/blankvol.wxs" 's|Name="blankvol.txt"|Name="manual.txt"|' ;;
missing/deb) edit "$copy/dist/packages.sh" '/vendor-completions\/_blankvol/d' ;;
missing/rpm) edit "$recipes/blankvol.spec" '/zsh/d' ;;
missing/arch) edit "$recipes/PKGBUILD" '/_blankvol/d' ;;
missing/msi) edit "$recipes/blankvol.wxs" '/Id="LICENSE"/d' ;;
other-binary/*) ;;
left/deb)
    edit "$copy/dist/packages.sh" 's|^\(    dated "$root"\)$|    printf "#!/bin/sh\\ntouch /usr/share/blankvol-left\\n" >"$root/DEBIAN/postinst"\n    chmod 755 "$root/DEBIAN/postinst"\n\1|'
    ;;
left/rpm)
    # In rpm's own Lua, which an empty root without a shell runs too.
    edit "$recipes/blankvol.spec" 's|^%files$|%post -p <lua>\nio.open("/usr/share/blankvol-left", "w"):close()\n\n%files|'
    ;;
left/msi)
    # The documents' component marked permanent (16), which wixl has no
    # attribute for.
    edit "$copy/dist/packages.sh" "s|^\\(.*'WriteEnvironmentStrings', 5200)\" \\\\\\)$|\\1\\n        -q \"UPDATE Component SET Attributes = 272 WHERE Component = 'Documents'\" \\\\|"
    ;;
lint-tag/deb) edit "$copy/dist/packages.sh" '/deb.lintian-overrides/d' ;;
lint-tag/rpm) edit "$recipes/blankvol.spec" 's/^License:        MIT$/License:        Expat/' ;;
path-left/msi)
    # The PATH entry in a permanent component of its own, kept on removal.
    edit "$recipes/msi.Environment.idt" 's|\tTool$|\tPathEntry|'
    edit "$copy/dist/packages.sh" "s|^\\(.*'WriteEnvironmentStrings', 5200)\" \\\\\\)$|\\1\\n        -q \"INSERT INTO Component (Component, ComponentId, Directory_, Attributes) VALUES ('PathEntry', '{6D1B7E8C-2F0A-4C55-9B1E-3A7C5D9E2F10}', 'INSTALLDIR', 272)\" -q \"INSERT INTO FeatureComponents (Feature_, Component_) VALUES ('Complete', 'PathEntry')\" \\\\|"
    ;;
*) echo "spoiled_package.sh: no spoil $spoil for $kind" >&2; exit 2 ;;
esac
# The archive again, as an earlier release's (VERSION in its name and
# folder) or with a byte more in its binary.
if [ -n "$version" ] || [ "$spoil" = other-binary ]; then
    mkdir "$copy/archive"
    name=$(basename "$archive")
    [ -z "$version" ] || name=$(sed -E "s/^blankvol-[^-]+-/blankvol-$version-/" <<<"$name")
    python3 - "$archive" "$copy/archive/$name" "$spoil" <<'REPACK'
import io, os, sys, tarfile, zipfile
source, target, spoil = sys.argv[1:]
def top(name):
    return os.path.basename(name).removesuffix(".zip").removesuffix(".tar.gz")
def renamed(name):
    return top(target) + name[len(top(source)):]
def spoiled(name, data):
    if spoil == "other-binary" and name.rsplit("/", 1)[-1] in ("blankvol", "blankvol.exe"):
        return data + b"\0"
    return data
if source.endswith(".zip"):
    with zipfile.ZipFile(source) as old, zipfile.ZipFile(target, "w") as new:
        for info in old.infolist():
            data = spoiled(info.filename, old.read(info))
            info.filename = renamed(info.filename)
            new.writestr(info, data)
else:
    with tarfile.open(source) as old, tarfile.open(target, "w:gz") as new:
        for info in old.getmembers():
            data = spoiled(info.name, old.extractfile(info).read()) if info.isfile() else None
            info.name = renamed(info.name)
            if data is not None:
                info.size = len(data)
            new.addfile(info, io.BytesIO(data) if data is not None else None)
REPACK
    archive=$copy/archive/$name
fi
"$copy/dist/packages.sh" "$kind" "$archive" "$arch" "$out" "$copy"
