#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# temp_space.sh, run as docs/ci.md runs it (as its own program), on a
# stand-in cmake that fills 8 MiB of /tmp for a moment: it runs the preset
# it is given (release by default), reports the most of /tmp and /dev/shm
# in use, the 8 MiB among it, and ends with the workflow's status; outside
# a checkout it refuses to start.
# Usage: temp_space_test.sh TEMP_SPACE WORK_PARENT   (WORK_PARENT on a disk
#        of its own; under /tmp or /dev/shm, which the script covers,
#        /var/tmp is used instead)
set -euo pipefail
here=$(realpath "$(dirname "$0")")
# shellcheck source=../tests/test_lib.sh
source "$here/../tests/test_lib.sh"
require_commands python3 python3 -- util-linux unshare
optional_commands mount mount

script=$(realpath "$1")
# The work must be outside /tmp and /dev/shm, which temp_space.sh covers:
# for a build tree under them (a checkout in a temporary folder), the
# test's own folder under /var/tmp instead.
parent=$(realpath "$2")
case $parent/ in
/tmp/* | /dev/shm/*) parent=/var/tmp ;;
esac
make_work_dir "$parent"
map=()
[ "$(id -u)" = 0 ] || map=(--map-root-user)
unshare --mount --propagation private "${map[@]}" mount -t tmpfs tmpfs "$work" 2>/dev/null ||
    skip "no mount namespace in which to mount a tmpfs here"
mkdir "$work/bin" "$work/checkout" "$work/elsewhere"
echo '{}' >"$work/checkout/CMakePresets.json"
# The stand-in: "cmake --workflow --preset NAME" keeps NAME, holds 8 MiB in
# a file of its own in TMPDIR, which must be the /tmp measured, for a
# moment, and ends with STAND_IN_STATUS.
cat >"$work/bin/cmake" <<'CMAKE'
#!/bin/sh
[ "$1 $2" = "--workflow --preset" ] || { echo "not a workflow: $*" >&2; exit 9; }
echo "$3" >"$WORK/preset"
fill=$(mktemp)
head -c 8388608 /dev/zero >"$fill"
sleep 0.3
rm "$fill"
exit "${STAND_IN_STATUS:-0}"
CMAKE
chmod +x "$work/bin/cmake"

# ran NAME STATUS PRESET [ARGS...]: the script, from the checkout, ends
# with STATUS, ran PRESET, and reports at least the 8 MiB of /tmp.
ran() {
    local name=$1 want=$2 preset=$3 got status=0 tmp shm
    shift 3
    rm -f "$work/preset"
    got=$(cd "$work/checkout" && env PATH="$work/bin:$PATH" WORK="$work" STAND_IN_STATUS="$want" \
        "$script" "$@" 2>&1) || status=$?
    [ "$status" = "$want" ] || problem "$name: status $status, not $want: $got"
    [ "$(cat "$work/preset" 2>/dev/null)" = "$preset" ] ||
        problem "$name: ran preset '$(cat "$work/preset" 2>/dev/null)', not $preset"
    if [[ $got =~ ^workflow\ preset\ $preset:\ status\ $want\;\ most\ in\ use:\ /tmp\ ([0-9]+)\ bytes\ of\ 3\ GiB,\ /dev/shm\ ([0-9]+)\ bytes\ of\ 64\ MiB$ ]]; then
        tmp=${BASH_REMATCH[1]} shm=${BASH_REMATCH[2]}
        [ "$tmp" -ge 8388608 ] && [ "$tmp" -lt 3221225472 ] ||
            problem "$name: /tmp's most in use is $tmp bytes, not the 8 MiB held and less than 3 GiB"
        [ "$shm" -lt 67108864 ] || problem "$name: /dev/shm's most in use is $shm bytes"
    else
        problem "$name: the report reads: $got"
    fi
}
ran "the preset named" 0 probe probe
ran "release by default" 0 release
ran "the workflow's status" 3 probe probe
# A TMPDIR of the caller's own under /tmp, which the script's /tmp hides.
TMPDIR=/tmp/blankvol-no-such-folder ran "a TMPDIR under the hidden /tmp" 0 probe probe
got=$(cd "$work/elsewhere" && "$script" 2>&1) && status=0 || status=$?
[ "$status" = 2 ] && [ "$got" = "run from the top of the checkout" ] ||
    problem "outside a checkout: status $status: $got"

finish "temp_space.sh: runs the preset named or release, reports the most of /tmp in use, ends with the workflow's status"
