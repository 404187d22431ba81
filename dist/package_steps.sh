#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# What a user does with a package, by that system's own manager, into ROOT,
# and what each step must leave: OLDER installed, then PACKAGE over it (an
# upgrade), then removed. After the upgrade ROOT holds exactly the files that
# system puts there, the tool is the archive's BINARY and makes an exact
# image, man finds its page and bash-completion loads its completion where
# ROOT has them (else this machine's, on ROOT's files), and the manager
# knows PACKAGE's version alone; after removal nothing the package put there
# is left: no file, no folder, no PATH entry.
#
# Self-contained, because for apt it runs inside a fresh Debian root, where
# ROOT is /. Every failed check prints a FAIL: line; the status is then 1.
#
# Usage: package_steps.sh MANAGER ROOT PACKAGE OLDER BINARY WORK [QEMU]
#   MANAGER  apt, rpm, pacman or msiexec (ROOT is then a wine prefix, run
#            by toolchains/wine-run)
#   WORK     a folder of the caller's, outside ROOT, for images and logs
#   QEMU     the qemu-user that runs a foreign BINARY
set -euo pipefail
[ $# -ge 6 ] || { sed -n '15,19s/^# \{0,1\}//p' "$0" >&2; exit 2; }
manager=$1 root=$2 package=$3 older=$4 binary=$5 work=$6 qemu=${7:-}
failures=0
problem() {
    echo "FAIL: ($manager) $*"
    failures=$((failures + 1))
}
step() {
    echo "== $manager: $*"
}
wine_run=$(dirname "$(realpath "$0")")/../toolchains/wine-run

# What each system's package puts where, and what is the manager's own.
case $manager in
apt)
    expected=(usr/bin/blankvol usr/share/man/man1/blankvol.1.gz
        usr/share/bash-completion/completions/blankvol usr/share/fish/vendor_completions.d/blankvol.fish
        usr/share/zsh/vendor-completions/_blankvol usr/share/doc/blankvol/copyright
        usr/share/doc/blankvol/changelog.gz usr/share/lintian/overrides/blankvol)
    state=(proc sys dev run tmp var/lib/dpkg var/lib/apt var/cache var/log "${work#/}")
    tool=usr/bin/blankvol
    ;;
rpm | pacman)
    expected=(usr/bin/blankvol usr/share/man/man1/blankvol.1.gz
        usr/share/bash-completion/completions/blankvol usr/share/fish/vendor_completions.d/blankvol.fish
        usr/share/zsh/site-functions/_blankvol usr/share/licenses/blankvol/LICENSE)
    if [ "$manager" = rpm ]; then
        expected+=(usr/share/doc/blankvol/CHANGELOG.md)
        state=(var/lib/rpm usr/lib/sysimage/rpm var/tmp)
    else
        state=(var/lib/pacman var/cache/pacman var/log)
    fi
    tool=usr/bin/blankvol
    ;;
msiexec)
    folder="drive_c/Program Files/blankvol"
    expected=("$folder/blankvol.exe" "$folder/README.md" "$folder/LICENSE" "$folder/blankvol.txt")
    # Windows' own folders hold the installer's cache and logs; the user
    # folders, wine's.
    state=(drive_c/windows drive_c/users dosdevices)
    tool=$folder/blankvol.exe
    ;;
*) echo "package_steps.sh: no such manager: $manager" >&2; exit 2 ;;
esac

# Every path under ROOT, a line each, "TYPE PATH", but the manager's state.
snapshot() {
    local prune=() dir
    for dir in "${state[@]}"; do
        prune+=(-path "./$dir" -prune -o)
    done
    (cd "$root" && find . -mindepth 1 "${prune[@]}" -printf '%y %P\n') | LC_ALL=C sort
}
# Paths in the snapshot file $2 that are not in $1.
new_paths() {
    LC_ALL=C comm -13 "$1" "$2"
}

# The manager, on ROOT; rpm with the database where rpm-based systems keep
# it (Debian's rpm would keep it in the home folder).
rpm=(rpm --root "$root" --dbpath /var/lib/rpm)
manage() {
    local action=$1 file=${2:-}
    case $manager/$action in
    apt/install) DEBIAN_FRONTEND=noninteractive apt-get install -y -o Dpkg::Use-Pty=0 --no-install-recommends "$(realpath "$file")" ;;
    apt/remove) DEBIAN_FRONTEND=noninteractive apt-get purge -y -o Dpkg::Use-Pty=0 blankvol ;;
    apt/version) dpkg-query -W -f '${Version}\n' blankvol 2>/dev/null | grep . ;;
    apt/of) dpkg-deb -f "$file" Version ;;
    rpm/install) "${rpm[@]}" -U --ignorearch "$file" -vh ;;
    rpm/remove) "${rpm[@]}" -e -v blankvol ;;
    rpm/version) ! "${rpm[@]}" -q blankvol >/dev/null || "${rpm[@]}" -q --qf '%{VERSION}-%{RELEASE}\n' blankvol ;;
    rpm/of) rpm -qp --nosignature --qf '%{VERSION}-%{RELEASE}\n' "$file" 2>/dev/null ;;
    pacman/*)
        local pacman=(pacman --root "$root" --dbpath "$root/var/lib/pacman" --cachedir "$root/var/cache/pacman/pkg"
            --logfile "$root/var/log/pacman.log" --hookdir "$root/etc/pacman.d/hooks")
        local change=(--noconfirm --noprogressbar)
        case $action in
        install) "${pacman[@]}" "${change[@]}" --arch "$(bsdtar -xOf "$file" .PKGINFO | sed -n 's/^arch = //p')" -U "$file" ;;
        remove) "${pacman[@]}" "${change[@]}" -R blankvol ;;
        version) "${pacman[@]}" -Q blankvol 2>/dev/null | cut -d' ' -f2 ;;
        of) bsdtar -xOf "$file" .PKGINFO | sed -n 's/^pkgver = //p' ;;
        esac
        ;;
    msiexec/install) wine msiexec /i "$(winepath -w "$file")" /qn ;;
    msiexec/remove) wine msiexec /x "$(winepath -w "$package")" /qn ;;
    msiexec/version)
        wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s /v DisplayVersion 2>/dev/null |
            sed -n 's/.*DisplayVersion *REG_SZ *//p' | tr -d '\r'
        ;;
    msiexec/of) msiinfo export "$file" Property | sed -n 's/^ProductVersion\t//p' | tr -d '\r' ;;
    esac
}
wine() {
    "$wine_run" "$root" "$@"
}
# Ends the prefix's wine server and programs, as a user's logging off would.
wine_stop() {
    "$wine_run" "$root" --stop
}
winepath() {
    wine winepath "$@" 2>/dev/null | tr -d '\r'
}
# The folders on the system's PATH, one a line (msiexec only).
system_path() {
    wine reg query 'HKLM\System\CurrentControlSet\Control\Session Manager\Environment' /v PATH |
        sed -n 's/.*PATH *REG_[A-Z_]* *//p' | tr -d '\r' | tr ';' '\n' | grep . || true
}

before=$work/before after=$work/after
# An empty root has the folders a system's own base package (filesystem,
# on Fedora, openSUSE and Arch) holds, which no other package owns.
if [ "$manager" = rpm ] || [ "$manager" = pacman ]; then
    (cd "$root" && mkdir -p usr/bin usr/share/doc usr/share/licenses usr/share/man/man1 var/lib var/cache var/log)
fi
# pacman makes no database of its own.
[ "$manager" != pacman ] || mkdir -p "$root/var/lib/pacman"
if [ "$manager" = msiexec ]; then
    system_path >"$work/path-before"
fi
snapshot >"$before"

step "install $(basename "$older"), version $(manage of "$older")"
manage install "$older" || problem "$(basename "$older") did not install"
step "upgrade to $(basename "$package"), version $(manage of "$package")"
manage install "$package" || problem "$(basename "$package") did not install over $(basename "$older")"
snapshot >"$after"

# The files are the ones this system's package holds, each where it goes,
# and every new folder is one that holds them.
new_paths "$before" "$after" >"$work/new"
sed -n 's/^[^d] //p' "$work/new" >"$work/new-files"
printf '%s\n' "${expected[@]}" | LC_ALL=C sort >"$work/expected"
while IFS= read -r path; do
    problem "missing after install: /$path"
done < <(LC_ALL=C comm -23 "$work/expected" "$work/new-files")
while IFS= read -r path; do
    problem "a file the package must not hold: /$path"
done < <(LC_ALL=C comm -13 "$work/expected" "$work/new-files")
while IFS= read -r dir; do
    grep -q "^${dir//./\\.}/" "$work/expected" || problem "a folder that holds none of its files: /$dir"
done < <(sed -n 's/^d //p' "$work/new")
for path in "${expected[@]}"; do
    case $path in
    */bin/* | *.exe) [ -x "$root/$path" ] || problem "not executable: /$path" ;;
    *) [ ! -f "$root/$path" ] || [ "$(stat -c %a "$root/$path")" = 644 ] || [ "$manager" = msiexec ] ||
        problem "/$path has mode $(stat -c %a "$root/$path"), not 644" ;;
    esac
done

# The manager knows the new version alone.
installed=$(manage version || true)
[ "$installed" = "$(manage of "$package")" ] ||
    problem "after the upgrade the manager knows version '${installed//$'\n'/, }', not $(manage of "$package")'s alone"

# The tool is the archive's, and makes an exact image.
if [ -f "$root/$tool" ]; then
    cmp -s "$root/$tool" "$binary" || problem "/$tool is not the archive's binary ($binary)"
    image=$work/disk.img
    if [ "$manager" = msiexec ]; then
        # A new cmd, after the server that knew the old PATH has gone, as
        # a new window of a user's would.
        wine_stop
        step "a new cmd runs blankvol from PATH"
        wine cmd /c "blankvol -s 1 $(winepath -w "$image")" 2>&1 | tr -d '\r' || true
    else
        step "the installed tool makes an image"
        ${qemu:+"$qemu"} "$root/$tool" -s 1 "$image" 2>&1 || true
    fi
    if [ ! -f "$image" ]; then
        problem "the installed tool made no image"
    elif ! cmp -s "$image" <(head -c 1048576 /dev/zero); then
        problem "the installed tool's image is not 1 MiB of zeros"
    fi
fi
if [ "$manager" = msiexec ]; then
    grep -qxF 'C:\Program Files\blankvol\' "$work/path-before" &&
        problem "PATH held C:\\Program Files\\blankvol\\ before the install"
    grep -qxF 'C:\Program Files\blankvol\' <<<"$(system_path)" ||
        problem "the install put no C:\\Program Files\\blankvol\\ on PATH"
else
    # man finds the page, and bash-completion loads the completion: ROOT's
    # own where it has them.
    man=(man)
    [ "$root" = / ] || man=(man -M "$root/usr/share/man")
    if command -v man >/dev/null; then
        found=$("${man[@]}" -w blankvol 2>&1) || true
        [ "$found" = "${root%/}/usr/share/man/man1/blankvol.1.gz" ] ||
            problem "man -w blankvol gives '$found', not the package's page"
    fi
    loader=/usr/share/bash-completion/bash_completion
    if [ -f "$loader" ]; then
        loaded=$(XDG_DATA_DIRS=${root%/}/usr/share bash --norc -c \
            ". $loader; __load_completion blankvol && complete -p blankvol" 2>&1) || true
        grep -q -- '-F _blankvol.* blankvol$' <<<"$loaded" ||
            problem "bash-completion loads no completion for blankvol: $loaded"
    fi
fi

step "remove"
manage remove || problem "the manager did not remove blankvol"
snapshot >"$work/removed"
while IFS= read -r path; do
    problem "left after removal: /${path#? }"
done < <(new_paths "$before" "$work/removed")
left=$(manage version || true)
[ -z "$left" ] || problem "after removal the manager still knows blankvol $left"
if [ "$manager" = msiexec ]; then
    wine_stop
    while IFS= read -r folder; do
        problem "PATH still holds $folder after removal"
    done < <(LC_ALL=C comm -13 <(LC_ALL=C sort "$work/path-before") <(system_path | LC_ALL=C sort))
fi
[ "$failures" -eq 0 ] || exit 1
step "passed"
