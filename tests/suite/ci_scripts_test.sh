#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# CI's own scripts, as far as they run without the network or root: each
# parses; the clean-root script and the user's run refuse a user who is not
# root, and the clean-root script ends with the status of its inner run;
# and the cross-built package's script, on stand-ins for the package tools
# and apt, installs arm64's C library at the host's version, builds, checks
# and runs the package, and purges exactly what it installed at the end,
# whether it passed or failed.
# Usage: ci_scripts_test.sh SOURCE_DIR
set -euo pipefail
# shellcheck source=../test_lib.sh
source "$(dirname "$0")/../test_lib.sh"
optional_commands git git

source_dir=$(realpath "$1")
make_work_dir
for script in "$source_dir"/.ci/*; do
    bash -n "$script" 2>"$work/parse.log" || problem "$(basename "$script") does not parse: $(cat "$work/parse.log")"
done

# stand_in DIR NAME BODY: a program NAME in DIR that runs BODY under sh.
stand_in() {
    mkdir -p "$1"
    printf '#!/bin/sh\n%s\n' "$3" >"$1/$2"
    chmod +x "$1/$2"
}
# ends_with NAME WANT MESSAGE COMMAND...: COMMAND ends with WANT and, where
# MESSAGE is not empty, says it.
ends_with() {
    local name=$1 want=$2 message=$3 got status=0
    shift 3
    got=$("$@" 2>&1) || status=$?
    [ "$status" = "$want" ] || problem "$name: status $status, not $want: $got"
    [ -z "$message" ] || grep -qF -- "$message" <<<"$got" || problem "$name: no '$message' in: $got"
}

# Not root: both refuse.
stand_in "$work/user" id 'echo 1000'
ends_with "clean roots as a user" 1 "run as root" env PATH="$work/user:$PATH" "$source_dir/.ci/clean-root-package"
ends_with "the user's run as a user" 1 "run as root" env PATH="$work/user:$PATH" "$source_dir/.ci/user-run"
# As root, the clean-root script's status is its inner run's.
stand_in "$work/root-ok" id 'echo 0'
stand_in "$work/root-ok" unshare 'exit 0'
ends_with "clean roots, the inner run passing" 0 "" env PATH="$work/root-ok:$PATH" "$source_dir/.ci/clean-root-package"
stand_in "$work/root-fails" id 'echo 0'
stand_in "$work/root-fails" unshare 'exit 3'
ends_with "clean roots, the inner run failing" 3 "" env PATH="$work/root-fails:$PATH" "$source_dir/.ci/clean-root-package"

# The cross-built package, on stand-ins that keep what they are asked in
# $LOG. dpkg-query lists the host's packages before apt's install, and
# arm64's C library too after it.
tools=$work/cross-tools
stand_in "$tools" dpkg 'echo "dpkg $*" >>"$LOG"
case $1 in --print-foreign-architectures) ;; esac'
stand_in "$tools" apt-get 'echo "apt-get $*" >>"$LOG"
case " $* " in *" -s "*) echo "Inst libc6:arm64 (2.36-9 Debian:12 [arm64])" ;; *" install "*) touch "$STATE/installed" ;; esac'
stand_in "$tools" dpkg-query 'case $1 in
-W) if [ $# -eq 3 ]; then echo "2.36-9"; else
        printf "%s\n" "bash 5.2" "libc6 2.36-9"
        [ ! -e "$STATE/installed" ] || echo "libc6:arm64 2.36-9"
    fi ;;
esac'
stand_in "$tools" dpkg-checkbuilddeps 'exit 0'
stand_in "$tools" dpkg-buildpackage 'echo "dpkg-buildpackage $*" >>"$LOG"
echo "-- Build files have been written to: obj-aarch64-linux-gnu"
: >../blankvol_1.0_arm64.deb
: >../blankvol_1.0_arm64.changes
[ -z "$BUILD_FAILS" ] || exit 2'
stand_in "$tools" dpkg-deb 'case $1 in
-f) echo "Package: blankvol" ;;
-x) mkdir -p "$3/usr/bin" && : >"$3/usr/bin/blankvol" ;;
esac'
stand_in "$tools" lintian 'exit 0'
stand_in "$tools" file 'echo "$1: ELF 64-bit LSB executable, ARM aarch64"'
stand_in "$tools" qemu-aarch64 'head -c $((3 * 1048576)) /dev/zero >arm64.img'
mkdir -p "$work/checkout"
git -C "$work/checkout" init -q
git -C "$work/checkout" -c user.name=t -c user.email=t@t commit -q --allow-empty -m stand-in
# cross WHAT WANT [VAR=VALUE...]: the script from the stand-in checkout.
cross() {
    local name=$1 want=$2
    shift 2
    rm -rf "$work/state"
    mkdir "$work/state"
    : >"$work/cross.log"
    ends_with "$name" "$want" "" env PATH="$tools:$PATH" LOG="$work/cross.log" STATE="$work/state" \
        BUILD_FAILS= "$@" sh -c 'cd "$0" && exec "$1"' "$work/checkout" "$source_dir/.ci/cross-package"
    grep -qxF "apt-get install -y -qq --no-install-recommends libc6:arm64=2.36-9 libgcc-s1:arm64=2.36-9 gcc-12-base:arm64=2.36-9" \
        "$work/cross.log" || problem "$name: arm64's libraries not installed at the host's version:"$'\n'"$(cat "$work/cross.log")"
    grep -qxF "dpkg --purge --force-remove-essential --force-remove-protected libc6:arm64" "$work/cross.log" ||
        problem "$name: what was installed for the build is not purged:"$'\n'"$(cat "$work/cross.log")"
    grep -qxF "dpkg --remove-architecture arm64" "$work/cross.log" ||
        problem "$name: arm64 is left among dpkg's architectures:"$'\n'"$(cat "$work/cross.log")"
}
cross "the cross-built package" 0
cross "the cross build failing" 1 BUILD_FAILS=1

finish "CI's scripts: each parses; clean roots and the user's run refuse a user, and clean roots end with the inner run's status; the cross-built package installs, builds, checks and puts back what it installed, passing or failing"
