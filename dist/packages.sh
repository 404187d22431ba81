#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes one package from one release archive, with that system's own tool and
# the recipe for it in dist/packages: the archive's files, the binary byte for
# byte, put where that system puts them. The same archive, recipe and
# SOURCE_DATE_EPOCH give the same bytes.
#
# Usage: packages.sh KIND ARCHIVE ARCH OUT SOURCE
#   KIND     deb (dpkg-deb), rpm (rpmbuild), arch (makepkg) or msi (wixl)
#   ARCHIVE  blankvol-VERSION-TARGET.tar.gz, or .zip for msi
#   ARCH     that system's name for the architecture (amd64, x86_64, x64...)
#   OUT      where the package goes; its name is printed
#   SOURCE   the tree whose dist/packages and debian/ hold the recipes
# The package's version is the archive's.
# SOURCE_DATE_EPOCH, if set, dates every file and the package; else the
# commit's time in SOURCE.
set -euo pipefail
[ $# -ge 5 ] || { sed -n '8,16s/^# \{0,1\}//p' "$0" >&2; exit 2; }
kind=$1 archive=$(realpath "$2") arch=$3 out=$(realpath "$4") source=$(realpath "$5")
top=$(basename "$archive")
top=${top%.tar.gz}
top=${top%.zip}
version=$(sed -E 's/^blankvol-([^-]+)-.*/\1/' <<<"$top")
recipes=$source/dist/packages
# Every mode below is the recipe's own, whatever the caller's umask.
umask 022
export LC_ALL=C TZ=UTC
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
    SOURCE_DATE_EPOCH=$(git -C "$source" log -1 --format=%ct)
fi
export SOURCE_DATE_EPOCH

work=$(mktemp -d "${TMPDIR:-/tmp}/blankvol-package.XXXXXXXX")
trap 'rm -rf "$work"' EXIT
case $archive in
*.zip) (cd "$work" && python3 -m zipfile -e "$archive" .) ;;
*) tar -xzf "$archive" -C "$work" ;;
esac
unpacked=$work/$top
[ -d "$unpacked" ] || { echo "packages.sh: $archive does not unpack into $top" >&2; exit 1; }

# said TOOL: TOOL failed: what it said, and which package it was making.
said() {
    cat "$work/log" >&2
    echo "packages.sh: $1 failed making a $kind package from $archive" >&2
    exit 1
}

# Every file and directory of TREE dated SOURCE_DATE_EPOCH.
dated() {
    find "$1" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
}

deb() {
    local root=$work/root doc
    doc=$root/usr/share/doc/blankvol
    install -d "$root/DEBIAN" "$doc"
    install -D -m 755 "$unpacked/blankvol" "$root/usr/bin/blankvol"
    install -D -m 644 "$unpacked/blankvol.bash" "$root/usr/share/bash-completion/completions/blankvol"
    install -D -m 644 "$unpacked/blankvol.fish" "$root/usr/share/fish/vendor_completions.d/blankvol.fish"
    install -D -m 644 "$unpacked/_blankvol" "$root/usr/share/zsh/vendor-completions/_blankvol"
    install -d "$root/usr/share/man/man1"
    gzip -9n <"$unpacked/blankvol.1" >"$root/usr/share/man/man1/blankvol.1.gz"
    install -m 644 "$source/debian/copyright" "$doc/copyright"
    # A native package: its changelog is Debian's, as changelog.gz.
    gzip -9n <"$source/debian/changelog" >"$doc/changelog.gz"
    install -D -m 644 "$recipes/deb.lintian-overrides" "$root/usr/share/lintian/overrides/blankvol"
    chmod 644 "$root"/usr/share/man/man1/* "$doc"/*
    (cd "$root" && find usr -type f | sort | xargs md5sum) >"$root/DEBIAN/md5sums"
    chmod 644 "$root/DEBIAN/md5sums"
    sed -e "s/@VERSION@/$version/" -e "s/@ARCH@/$arch/" \
        -e "s/@SIZE@/$(du -sk --apparent-size "$root/usr" | cut -f1)/" \
        "$recipes/deb.control" >"$root/DEBIAN/control"
    dated "$root"
    name=blankvol_${version}_$arch.deb
    dpkg-deb --root-owner-group -Zxz --build "$root" "$out/$name" >/dev/null
}

rpm_package() {
    local topdir=$work/rpm
    mkdir -p "$topdir/SOURCES"
    cp "$archive" "$topdir/SOURCES/"
    # The build host, the build time and every file's time are fixed, so
    # that the same archive gives the same rpm wherever it is made.
    rpmbuild -bb --quiet --target "$arch-linux" \
        --define "_topdir $topdir" --define "_rpmdir $out" \
        --define "_build_name_fmt %{NAME}-%{VERSION}-%{RELEASE}.%{ARCH}.rpm" \
        --define "archive_target ${top#blankvol-*-}" --define "upstream_version $version" \
        --define "packager blankvol maintainers <maintainers@users.noreply.c-seed-573f9baa.example>" \
        --define "_buildhost blankvol.build" --define "use_source_date_epoch_as_buildtime 1" \
        --define "clamp_mtime_to_source_date_epoch 1" --define "_dbpath $work/rpmdb" \
        --define "_tmppath $work" "$recipes/blankvol.spec" >"$work/log" 2>&1 || said "rpmbuild"
    name=$(rpm -qp --nosignature --dbpath "$work/rpmdb" \
        --queryformat '%{NAME}-%{VERSION}-%{RELEASE}.%{ARCH}.rpm' "$out/blankvol-$version-1.$arch.rpm")
}

arch_package() {
    local start=$work/arch sum
    mkdir "$start"
    cp "$archive" "$start/"
    cp "$unpacked/CHANGELOG.md" "$start/"
    sum=$(sha256sum "$archive" | cut -d' ' -f1)
    # The sum of this architecture's download, where the recipe says SKIP.
    sed -e "s/^pkgver=.*/pkgver=$version/" \
        -e "s/^\(sha256sums_$arch=\)('SKIP')/\1('$sum')/" "$recipes/PKGBUILD" >"$start/PKGBUILD"
    # The system's settings, for this architecture; the packager named, and
    # nothing of this machine's (its zstd level, colours) in the package.
    cat >"$work/makepkg.conf" <<CONF
source /etc/makepkg.conf
CARCH=$arch
CHOST=$arch-unknown-linux-gnu
PKGEXT=.pkg.tar.zst
COMPRESSZST=(zstd -c -z -q -19 -)
BUILDENV=(!distcc !color !ccache !check !sign)
PACKAGER='blankvol maintainers <maintainers@users.noreply.c-seed-573f9baa.example>'
CONF
    # makepkg records the folder it ran in, so it runs in one of the same
    # name wherever this is: a namespace of its own where $start is seen as
    # /mnt/blankvol. It refuses to run as root, so it runs in a user namespace
    # within that one, where it is nobody (and its files are the caller's).
    PKGDEST=$out unshare --user --map-root-user --mount bash -euc '
        mount -t tmpfs -o mode=755 blankvol /mnt
        mkdir /mnt/blankvol
        mount --bind "$1" /mnt/blankvol
        cd /mnt/blankvol
        exec unshare --user makepkg --config "$2" --nocolor --noconfirm --nodeps
    ' makepkg "$start" "$work/makepkg.conf" >"$work/log" 2>&1 || said makepkg
    name=blankvol-$version-1-$arch.pkg.tar.zst
}

msi() {
    local codes product package template=x64
    [ "$arch" = arm64 ] && template=Arm64
    # Codes derived from the recipe's UpgradeCode: the product's from the
    # version and architecture (a new version is a new product, which
    # replaces the old), the package's from the zip's bytes as well.
    codes=$(python3 - "$recipes/blankvol.wxs" "$version" "$arch" "$archive" <<'CODES'
import hashlib, re, sys, uuid
wxs, version, arch, archive = sys.argv[1:]
upgrade = uuid.UUID(re.search(r'UpgradeCode="([^"]+)"', open(wxs).read()).group(1))
digest = hashlib.sha256(open(archive, "rb").read()).hexdigest()
print(str(uuid.uuid5(upgrade, f"product {version} {arch}")).upper(),
      str(uuid.uuid5(upgrade, f"package {version} {arch} {digest}")).upper())
CODES
)
    product=${codes% *} package=${codes#* }
    # The cabinet keeps each file's time, which unpacking the zip set to now.
    dated "$unpacked"
    name=blankvol-$version-$arch.msi
    # wixl and msibuild stamp the package with the time they run.
    local at=(faketime -f "@$(date -u -d "@$SOURCE_DATE_EPOCH" '+%Y-%m-%d %H:%M:%S')")
    (cd "$unpacked" && "${at[@]}" wixl -a x64 -D "Version=$version" -D "ProductCode=$product" \
        -D "PackageCode=$package" -o "$out/$name" "$recipes/blankvol.wxs")
    # The Environment table puts the folder on PATH, and its two actions
    # write it at install and take it off at removal. It goes first on
    # PATH: taking off a last part, wine's installer leaves its ";", and
    # wine's cmd stops looking at an empty part. The folder holds no other
    # program.
    "${at[@]}" msibuild "$out/$name" -i "$recipes/msi.Environment.idt" \
        -q "INSERT INTO InstallExecuteSequence (Action, Sequence) VALUES ('RemoveEnvironmentStrings', 3300)" \
        -q "INSERT INTO InstallExecuteSequence (Action, Sequence) VALUES ('WriteEnvironmentStrings', 5200)" \
        -s "blankvol $version: blank, fully allocated raw disk images for QEMU" "blankvol maintainers" \
        "$template;1033" "{$package}"
}

case $kind in
deb) deb ;;
msi) msi ;;
arch) arch_package ;;
rpm) rpm_package ;;
*) echo "packages.sh: no such kind of package: $kind" >&2; exit 2 ;;
esac
echo "$name"
