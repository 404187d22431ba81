#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Each judgement package_test.sh makes of a built package, shown to fail on
# a package spoiled for it and to pass on a sound one: the same bytes, no
# test configured under nocheck, the control fields, lintian's levels, the
# hardening, and the copyright file's licences.
# Usage: package_check_test.sh
set -euo pipefail
# shellcheck source=../test_lib.sh
source "$(dirname "$0")/../test_lib.sh"
# shellcheck source=package_check.sh
source "$(dirname "$0")/package_check.sh"
require_commands dpkg-dev dpkg-deb -- devscripts hardening-check -- lintian lintian -- gcc cc -- python3 python3 \
    -- binutils readelf -- man-db man -- file file

make_work_dir
own_home "$work"
export TMPDIR=$work

# judged NAME WANT CHECK ARGS...: CHECK finds a fault (WANT=fault) or none
# (WANT=sound).
judged() {
    local name=$1 want=$2 found
    shift 2
    found=$(failures=0 && "$@" >"$work/judged.log" 2>&1 && echo "$failures") || found=error
    case $want:$found in
    sound:0) ;;
    fault:[1-9]*) ;;
    *) problem "$name: $* found $found faults, where the package is $want: $(cat "$work/judged.log")" ;;
    esac
}

printf 'one' >"$work/a"
printf 'one' >"$work/same"
printf 'two' >"$work/b"
judged "the same bytes" sound same_bytes a "$work/a" "$work/same"
judged "other bytes of the same length" fault same_bytes a "$work/a" "$work/b"

# What a build log says when tests are configured, one way at a time.
printf '%s\n' '-- Configuring done' '-- Build files have been written' >"$work/nocheck.log"
judged "a nocheck log" sound configures_no_test "$work/nocheck.log"
for line in '-- Found GTest: /usr/lib/x86_64-linux-gnu/cmake/GTest/GTestConfig.cmake' \
    '[ 40%] Building CXX object tests/CMakeFiles/blankvol_cli_tests.dir/cli_test.cpp.o' \
    'Test project /build/blankvol/obj-x86_64-linux-gnu'; do
    printf '%s\n' '-- Configuring done' "$line" >"$work/tests.log"
    judged "a log with '$line'" fault configures_no_test "$work/tests.log"
done
# A build that did not run leaves no log, or one without its configure step.
judged "no log" fault configures_no_test "$work/no-such.log"
printf '%s\n' 'dpkg-buildpackage: info: source package blankvol' >"$work/unconfigured.log"
judged "a log without a configure step" fault configures_no_test "$work/unconfigured.log"

# The copyright file's licence text against LICENSE: as the tree has them,
# with a line of the text cut, and with another holder.
source_dir=$(realpath "$(dirname "$0")/../..")
judged "the tree's copyright" sound copyright_is_the_licence "$source_dir/debian/copyright" "$source_dir/LICENSE"
sed '/^ copies or substantial portions of the Software\.$/d' "$source_dir/debian/copyright" >"$work/cut-copyright"
judged "a line of the licence cut" fault copyright_is_the_licence "$work/cut-copyright" "$source_dir/LICENSE"
sed 's/^Copyright: .*/Copyright: 2026 Somebody else/' "$source_dir/debian/copyright" >"$work/other-copyright"
judged "another holder" fault copyright_is_the_licence "$work/other-copyright" "$source_dir/LICENSE"

# The package test itself, on a tree whose debian/control does not parse:
# a fault of the tree, so a failure, not a skip for a missing tool.
mkdir -p "$work/broken-control"
cp -R "$source_dir/debian" "$work/broken-control/"
sed -i 's/^Build-Depends: debhelper-compat (= 13),$/Build-Depends: debhelper-compat (= 13,/' \
    "$work/broken-control/debian/control"
judged_by "a debian/control that does not parse" "FAIL: debian/control cannot be read (dpkg-checkbuilddeps, status" \
    "$(dirname "$0")/package_test.sh" "$work/broken-control" 1.0 -- bin/blankvol share/man/man1/blankvol.1

# deb NAME DEPENDS [SED]: a package like ours, with these dependencies, and
# its control file changed by SED.
deb() {
    local root=$work/$1
    # Modes of its own, not the caller's umask's: dpkg-deb refuses a
    # control directory that others cannot read.
    mkdir -m 755 "$root" "$root/DEBIAN" "$root/usr" "$root/usr/bin"
    printf '#!/bin/sh\n' >"$root/usr/bin/blankvol"
    chmod 755 "$root/usr/bin/blankvol"
    cat >"$root/DEBIAN/control" <<CONTROL
Package: blankvol
Version: 1.0
Section: utils
Priority: optional
Architecture: all
Maintainer: blankvol maintainers <maintainers@example.org>
Depends: $2
Description: make blank disk images
 Writes files of zeros of the size asked.
CONTROL
    [ -z "${3:-}" ] || sed -i -E "$3" "$root/DEBIAN/control"
    chmod 644 "$root/DEBIAN/control"
    dpkg-deb --root-owner-group -b "$root" "$work/$1.deb" >/dev/null
}
deb sound 'libc6 (>= 2.34)'
judged "Depends on the C library" sound fields_hold "$work/sound.deb"
deb runtime 'libc6 (>= 2.34), libstdc++6 (>= 12)'
judged "Depends on the C++ runtime too" fault fields_hold "$work/runtime.deb"
deb headers 'libc6-dev (>= 2.34)'
judged "Depends on the C library's headers" fault fields_hold "$work/headers.deb"
deb before 'libfoo1, libc6 (>= 2.34)'
judged "Depends on another library first" fault fields_hold "$work/before.deb"
# Each field whole: a value that only holds ours is not ours.
while read -r name field value; do
    deb "$name" 'libc6 (>= 2.34)' "s/^$field: .*/$field: $value/"
    judged "$field: $value" fault fields_hold "$work/$name.deb"
done <<'FIELDS'
package-before   Package  xblankvol
package-after    Package  blankvol2
version-before   Version  11.0
version-after    Version  1.0.1
section-before   Section  oldutils
section-after    Section  utils2
FIELDS

# lintian on a spoiled package (no copyright, no changelog), and its report
# lines of each level that fails; overrides and notes do not.
lintian_output=$(lintian --display-level '>=pedantic' --display-experimental "$work/sound.deb" 2>&1 || true)
judged "lintian on a package with no copyright" fault lintian_clean "$lintian_output"
for level in E W I P X; do
    judged "a lintian $level: tag" fault lintian_clean "$level: blankvol: some-tag usr/bin/blankvol"
done
judged "only overridden tags and notes" sound lintian_clean $'O: blankvol: some-tag\nN: a note'

# A small program built with all of a distribution's hardening, and then
# with each of two parts left out.
cat >"$work/hardened.c" <<'C'
#include <stdio.h>
int main(int argc, char **argv)
{
    char name[64];
    snprintf(name, sizeof name, "%s", argc > 0 ? argv[0] : "");
    puts(name);
    return 0;
}
C
flags=(-O2 -D_FORTIFY_SOURCE=2 -fstack-protector-strong -fPIE -pie '-Wl,-z,relro')
cc "${flags[@]}" -Wl,-z,now -o "$work/hardened" "$work/hardened.c"
cc "${flags[@]}" -Wl,-z,lazy -o "$work/lazy" "$work/hardened.c"
cc "${flags[@]/-pie/-no-pie}" -fno-PIE -Wl,-z,now -o "$work/fixed" "$work/hardened.c"
judged "a hardened binary" sound hardened "$work/hardened"
judged "a binary bound lazily" fault hardened "$work/lazy"
judged "a binary not position independent" fault hardened "$work/fixed"

copyright() {
    printf '%s\n' 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' '' \
        'Files: *' 'Copyright: 2026 The blankvol authors' "License: $1" "${@:3}" '' \
        "License: $2" ' Permission is hereby granted.' >"$work/copyright"
}
copyright Expat Expat
judged "a licence with its text" sound copyright_licences_match "$work/copyright"
copyright MIT Expat
judged "a licence named with no text" fault copyright_licences_match "$work/copyright"
copyright MIT Expat ' Permission is hereby granted, in the paragraph itself.'
judged "a licence with its text in its paragraph" sound copyright_licences_match "$work/copyright"

finish "package checks: each fails on the package spoiled for it, and passes the sound one"
