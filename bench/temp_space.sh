#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs a workflow preset (release unless named) with /tmp a 3 GiB tmpfs and
# /dev/shm a 64 MiB one, in a mount namespace of its own, so nothing else
# on the machine sees them, and prints the most of each that was in use
# (statvfs read every 2 ms). Needs root, or user namespaces that may mount.
# Usage: bench/temp_space.sh [PRESET]    (from the top of the checkout)
set -euo pipefail
preset=${1:-release}
[ -f CMakePresets.json ] || { echo "run from the top of the checkout" >&2; exit 2; }
map=()
[ "$(id -u)" = 0 ] || map=(--map-root-user)
exec unshare --mount --propagation private "${map[@]}" bash -c '
set -euo pipefail
mount -t tmpfs -o size=3G tmpfs /tmp
mount -t tmpfs -o size=64M tmpfs /dev/shm
# What the run puts in temporary files goes to the /tmp measured here (a
# TMPDIR set by the caller may lie under the /tmp this mount hides).
export TMPDIR=/tmp
peaks=$(mktemp)
python3 - "$peaks" <<"PY" &
import os, sys, time
peak = {"/tmp": 0, "/dev/shm": 0}
# The first sample is written whatever it holds.
changed = True
while True:
    for path in peak:
        fs = os.statvfs(path)
        used = (fs.f_blocks - fs.f_bfree) * fs.f_frsize
        if used > peak[path]:
            peak[path], changed = used, True
    if changed:
        # Whole or not at all: a reader never finds the file emptied.
        with open(sys.argv[1] + ".new", "w") as out:
            out.write(" ".join("%s %d" % item for item in peak.items()) + "\n")
        os.replace(sys.argv[1] + ".new", sys.argv[1])
    changed = False
    time.sleep(0.002)
PY
sampler=$!
trap "kill $sampler 2>/dev/null || true" EXIT
# The first sample before the run: a short run would otherwise end before
# python has started.
for _ in $(seq 1000); do
    [ ! -s "$peaks" ] || break
    sleep 0.01
done
[ -s "$peaks" ] || { echo "temp_space: the sampler wrote nothing" >&2; exit 1; }
status=0
cmake --workflow --preset "$0" || status=$?
# Stopped, so that it is not writing the file read here.
kill "$sampler"
wait "$sampler" 2>/dev/null || true
read -r _ tmp _ shm <"$peaks"
echo "workflow preset $0: status $status; most in use: /tmp $tmp bytes of 3 GiB, /dev/shm $shm bytes of 64 MiB"
exit "$status"' "$preset"
