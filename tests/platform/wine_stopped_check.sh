#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Ends every wine process of a prefix, as the last of the Windows tests, and
# checks that none is left (no process on the machine runs with it), nor
# the server directory wine-run keeps beside it.
# Usage: wine_stopped_check.sh WINE_RUN PREFIX
set -euo pipefail
"$1" "$2" --stop
prefix=$(realpath -m "$2")
left=()
for environment in /proc/[0-9]*/environ; do
    if grep -qxF "WINEPREFIX=$prefix" <<<"$(tr '\0' '\n' 2>/dev/null <"$environment")"; then
        pid=${environment#/proc/}
        left+=("${pid%/environ}")
    fi
done
[ ${#left[@]} -eq 0 ] || { echo "FAIL: wine processes left: ${left[*]}" >&2; exit 1; }
[ ! -e "$prefix.tmp" ] || { echo "FAIL: wine's server directory $prefix.tmp is left" >&2; exit 1; }
echo "wine: no process of $prefix is left, nor its server directory"
