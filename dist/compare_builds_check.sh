#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Two builds of the downloads give the same bytes: the same SHA256SUMS.
# Their BUILDINFO come first: where the sums differ, it names each package
# whose version differs, then prints diffoscope's report for each archive
# that differs.
# Usage: compare_builds_check.sh FIRST_DIST_DIR SECOND_DIST_DIR
set -euo pipefail
first=$1 second=$2
# First what built each: a package of another version explains other bytes.
if cmp -s "$first/BUILDINFO" "$second/BUILDINFO"; then
    echo "the two builds' BUILDINFO are the same"
else
    echo "the two builds' BUILDINFO differ:" >&2
    diff "$first/BUILDINFO" "$second/BUILDINFO" >&2 || true
fi
if cmp -s "$first/SHA256SUMS" "$second/SHA256SUMS"; then
    echo "the same SHA256SUMS:"
    cat "$second/SHA256SUMS"
    exit 0
fi
echo "the two SHA256SUMS differ:" >&2
diff "$first/SHA256SUMS" "$second/SHA256SUMS" >&2 || true
# versions FILE: a line per package of a BUILDINFO, or per other record.
versions() {
    sed -n 's/^package //p; s/^\(zig\|python\) /\1 /p' "$1" | sort
}
changed=$(join -a 1 -a 2 -e '(none)' -o 0,1.2,2.2 <(versions "$first/BUILDINFO") \
    <(versions "$second/BUILDINFO") | awk '$2 != $3')
if [ -n "$changed" ]; then
    echo "packages of other versions (name, first, second):" >&2
    echo "$changed" >&2
else
    echo "every package is of the same version in both builds" >&2
fi
while read -r _ name; do
    if ! cmp -s "$first/$name" "$second/$name"; then
        echo "== diffoscope $name" >&2
        if command -v diffoscope >/dev/null; then
            diffoscope "$first/$name" "$second/$name" >&2 || true
        else
            echo "(no report: diffoscope is not installed, Debian package diffoscope-minimal)" >&2
        fi
    fi
done <"$first/SHA256SUMS"
exit 1
