#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Debian package twice, from copies of the source at two
# different paths, and checks what dpkg-buildpackage made: the same bytes
# both times, the files and fields users get, lintian with no tag left
# unexplained, and the hardening a distribution expects of the binary.
# A nocheck build, from the option alone or the profile alone, configures
# no test; and the whole test suite judges the tool the package installs.
# Usage: package_test.sh SOURCE_DIR VERSION [--clone] [--check] [-- FILE...]
#   --clone  build from git clones of SOURCE_DIR's commit, not copies of
#            its work tree
#   --check  run the test suite in the first build (dh_auto_test), as
#            dpkg-buildpackage does by default
#   FILE     each file an install puts under its prefix, the tool first and
#            the manual page second
set -euo pipefail
# shellcheck source=../test_lib.sh
source "$(dirname "$0")/../test_lib.sh"
# shellcheck source=package_check.sh
source "$(dirname "$0")/package_check.sh"

source_dir=$(realpath "$1")
version=$2
shift 2
clone=
check=
while [ $# -gt 0 ]; do
    case $1 in
    --clone) clone=1 ;;
    --check) check=1 ;;
    --) shift && break ;;
    *) fail "unknown option $1" ;;
    esac
    shift
done
installed=("$@")
[ ${#installed[@]} -ge 2 ] || fail "no installed files named"
# Under /usr, with the manual page compressed.
installed=("${installed[@]/#//usr/}")
installed[1]+=.gz
# And what those tools run themselves: lintian man and file, debhelper
# file, hardening-check readelf.
require_commands dpkg-dev dpkg-buildpackage -- debhelper dh -- lintian lintian -- devscripts hardening-check \
    -- man-db man -- file file -- binutils readelf
# dpkg-buildpackage refuses to start without every build dependency
# (build-essential among them), which names the Debian packages it lacks:
# status 1. Any other failure is a fault of debian/control itself.
status=0
unmet=$(cd "$source_dir" && dpkg-checkbuilddeps 2>&1) || status=$?
case $status in
0) ;;
1) skip "the package cannot be built here: ${unmet#dpkg-checkbuilddeps: error: }" ;;
*) fail "debian/control cannot be read (dpkg-checkbuilddeps, status $status): $unmet" ;;
esac
# The tests its build runs require every tool it declares for them, on PATH.
require_commands qemu-utils qemu-img -- strace strace -- zsh zsh -- fish fish -- groff-base groff --     python3 python3

make_work_dir
# Below a path that holds more than dpkg's plain characters, the builds get
# a directory of a plain name instead, on disk, not in /tmp, which may be
# too small for them: dpkg-buildflags then leaves the build path in the
# binaries, so that two builds differ; make, which installs the package's
# files, expands a $ in the path; and lintian, given a path or a TMPDIR
# that is not ASCII, decodes it as Latin-1 and finds no file.
if LC_ALL=C grep -q '[^-+:.0-9a-zA-Z~/_]' <<<"$work"; then
    make_work_dir /var/tmp
fi
# Every temporary file of the builds, the suite run inside them and
# lintian's own goes under $work, and so does every tool's home.
export TMPDIR=$work/tmp
mkdir "$TMPDIR"
own_home "$work"

# Gets the source into DIR: a clone, or the work tree as it is, tracked
# and untracked files alike, without build trees.
get_source() {
    if [ -n "$clone" ]; then
        git clone -q "$source_dir" "$1"
    elif git -C "$source_dir" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        mkdir -p "$1"
        git -C "$source_dir" ls-files -z --cached --others --exclude-standard |
            (cd "$source_dir" && tar --null -T - -cf - 2>/dev/null || true) | tar -xf - -C "$1"
    else
        mkdir -p "$1"
        tar -C "$source_dir" --exclude=./build --exclude='./obj-*' -cf - . | tar -xf - -C "$1"
    fi
}

# build DIR [OPTIONS [PROFILES]]: dpkg-buildpackage in DIR; its results land
# in DIR/..
build() {
    get_source "$1"
    if ! (cd "$1" && DEB_BUILD_OPTIONS="${2:-}" DEB_BUILD_PROFILES="${3:-}" \
        dpkg-buildpackage -us -uc -b -jauto >"$1.log" 2>&1); then
        tail -n 60 "$1.log" >&2
        fail "dpkg-buildpackage failed in $1 (DEB_BUILD_OPTIONS=${2:-} DEB_BUILD_PROFILES=${3:-})"
    fi
}

first=$work/one/blankvol
second=$work/another/path/to/blankvol
if [ -n "$check" ]; then
    build "$first"
else
    build "$first" nocheck nocheck
fi
# The option alone, without the profile, must keep the tests out as well.
build "$second" nocheck
configures_no_test "$second.log"
# And so must the profile alone, without the option: a whole build.
profile_only=$work/profile-only/blankvol
build "$profile_only" "" nocheck
configures_no_test "$profile_only.log"
# What debhelper passes to every CMake project must not warn in ours.
for log in "$first.log" "$second.log"; do
    ! grep -q 'CMake Warning' "$log" || problem "CMake warns in $log: $(grep -A6 'CMake Warning' "$log")"
done
if [ -n "$check" ]; then
    echo "== the test suite in the first build"
    [ -n "$(verdict_lines "$first.log")" ] || fail "the first build ran no tests"
    verdict_lines "$first.log"
    grep -q 'every declared tool is required here (BLANKVOL_REQUIRE_TOOLS=1)$' "$first.log" ||
        problem "the tests in the package's build do not require the tools it declares"
fi

arch=$(dpkg --print-architecture)
deb=$(dirname "$first")/blankvol_${version}_$arch.deb
changes=$(dirname "$first")/blankvol_${version}_$arch.changes
[ -f "$deb" ] || fail "no $(basename "$deb"); made: $(ls "$(dirname "$first")")"


echo "== reproducible"
for package in "blankvol_${version}_$arch.deb" "blankvol-dbgsym_${version}_$arch.deb"; do
    (cd "$(dirname "$first")" && sha256sum "$package")
    (cd "$(dirname "$second")" && sha256sum "$package")
    same_bytes "$package" "$(dirname "$first")/$package" "$(dirname "$second")/$package"
done

echo "== contents"
contents=$(dpkg-deb -c "$deb" | awk '{ print $1, $6 }')
echo "$contents"
for file in "${installed[@]}" /usr/share/doc/blankvol/copyright /usr/share/doc/blankvol/changelog.gz; do
    grep -q "^-.* \.$file\$" <<<"$contents" || problem "$file is not in the package"
done
grep -qxF -- "-rwxr-xr-x .${installed[0]}" <<<"$contents" || problem "${installed[0]} is not 0755"
! awk -v page=".${installed[1]%.gz}" '$2 == page { found = 1 } END { exit !found }' <<<"$contents" ||
    problem "the manual page is not compressed"

echo "== fields"
dpkg-deb -f "$deb"
fields_hold "$deb"

root=$work/unpacked
dpkg-deb -x "$deb" "$root"
copyright_licences_match "$root/usr/share/doc/blankvol/copyright"
copyright_is_the_licence "$root/usr/share/doc/blankvol/copyright" "$source_dir/LICENSE"
changelog_version=$(cd "$first" && dpkg-parsechangelog -S Version)
[ "$changelog_version" = "$version" ] || problem "debian/changelog is at $changelog_version, not $version"
[ "$("$root${installed[0]}" --version 2>&1)" = "blankvol version $version" ] ||
    problem "the packaged blankvol does not say version $version"
(cd "$work" && "$root${installed[0]}" -s 1 packaged.img 2>/dev/null) ||
    problem "the packaged blankvol cannot make an image"
[ "$(stat -c %s "$work/packaged.img" 2>/dev/null)" = 1048576 ] ||
    problem "the packaged blankvol made no 1 MB image"
zcat "$root${installed[1]}" | cmp -s - "$first/man/blankvol.1" ||
    problem "the packaged manual page is not ours"

echo "== the test suite against the packaged tool"
# The package's own autopkgtest, pointed at the package just built and
# unpacked: the suite of this source judges the tool, the manual page and
# the completions the package installs.
mkdir "$work/suite"
if ! (cd "$first" && BLANKVOL_TEST_PREFIX=$root/usr AUTOPKGTEST_TMP=$work/suite \
    sh debian/tests/suite >"$work/suite.log" 2>&1); then
    tail -n 60 "$work/suite.log" >&2
    problem "the test suite fails on the packaged tool"
fi
verdict_lines "$work/suite.log"

echo "== lintian"
# Every tag at every level, overridden ones with the reason beside them;
# any tag not overridden fails. (--fail-on would count the overridden ones
# too once they are shown.)
lintian_output=$(lintian --display-level '>=pedantic' --display-experimental --show-overrides \
    "$changes" 2>&1) || problem "lintian failed"
lintian_output=$(grep -v '^running with root privileges is not recommended!$' <<<"$lintian_output" || true)
echo "${lintian_output:-(no tags)}"
lintian_clean "$lintian_output"

echo "== hardening"
hardened "$root${installed[0]}"

finish "package: reproducible, complete, lintian-clean and hardened"
