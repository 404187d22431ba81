#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The manual page formats without a warning, names every option, the
# environment variable and every message, and what it states holds for the
# tool: its example output line for line, its exit statuses, the size limit,
# the dot interval and how much of the size text is shown.
# Usage: man_page_test.sh MAN_PAGE TOOL
set -euo pipefail
source "$(dirname "$0")/test_lib.sh"

page=$1
tool=$(realpath "$2")
require_commands groff-base groff

warnings=$(groff -man -ww -z "$page" 2>&1)
[ -z "$warnings" ] || fail "groff warns:"$'\n'"$warnings"

# One line per paragraph, nothing hyphenated, no overstrike.
text=$(groff -man -Tascii -rLL=2000n -rHY=0 -P-cbou "$page")
for phrase in -f --force --help -s --size --version POSIXLY_CORRECT \
    "EXIT STATUS" "DIAGNOSTICS" "NOTES" "replaced by /dev/null" "EXAMPLES" "format=raw" \
    "blankvol: Done." SIGXFSZ "preallocation=full" "blankvol: The disk image already exists!" \
    "blankvol: Images larger than 2000 MB are not currently supported." \
    "blankvol: Too few arguments" "Try \`blankvol --help' for more information." \
    "Try 'blankvol --help' for more information." \
    "blankvol: An error occured writing diskimage" "blankvol: /dev/null: "; do
    grep -qF -e "$phrase" <<<"$text" || problem "the manual page does not mention: $phrase"
done

# stated PATTERN: the first group of the first line that matches (sed -E).
stated() {
    local value
    value=$(sed -nE "s/.*$1.*/\\1/p" <<<"$text" | head -n 1)
    [ -n "$value" ] || fail "the manual page no longer says: $1"
    echo "$value"
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# run ARGS...: the tool's status and standard error, in $status and $err.
run() {
    status=0
    err=$("$tool" "$@" 2>&1 >/dev/null) || status=$?
}

# The example output, line for line.
size=$(stated 'A ([0-9]+) MB image named [^ ]+ shows:')
name=$(stated 'A [0-9]+ MB image named ([^ ]+) shows:')
run -s "$size" "$name"
example=$(grep -A1 -F "Initializing (\"zeroing\") ${size}MB image $name" <<<"$text" |
    sed -E 's/^ +//')
[ "$example" = "$err" ] || problem "the example is"$'\n'"$example"$'\n'"but the tool prints"$'\n'"$err"

# The size limit: the largest accepted, and the first refused.
limit=$(stated 'The largest size accepted is ([0-9]+) megabytes')
run -f -s "$limit" /dev/null
[ "$status" -eq 0 ] || problem "the stated limit, $limit MB, is refused"
run -s $((limit + 1)) over.img
refused=$status
[ "$refused" -ne 0 ] && [ ! -e over.img ] || problem "$((limit + 1)) MB is accepted"

# Each exit status against a run that gives it.
section=$(sed -n '/^EXIT STATUS/,/^DIAGNOSTICS/p' <<<"$text")
status_for() {
    sed -nE "s/^ +([0-9]+) +.*$1.*/\\1/p" <<<"$section" | head -n 1
}
run --help
[ "$(status_for 'help')" = "$status" ] || problem "--help ends with $status, not $(status_for help)"
run
[ "$(status_for 'command-line error')" = "$status" ] ||
    problem "no image path ends with $status, not $(status_for 'command-line error')"
[ "$(status_for "above $limit megabytes")" = "$refused" ] ||
    problem "a size above the limit ends with $refused, not $(status_for "above $limit megabytes")"

# The dot interval, in sectors and in bytes, against the dots of many sizes.
interval=$(stated 'after every ([0-9]+) sectors')
bytes=$(stated 'after every [0-9]+ sectors \(([0-9,]+) bytes\)' | tr -d ,)
[ "$bytes" -eq $((interval * 512)) ] || problem "$interval sectors are not $bytes bytes"
for megabytes in 1 7 8 14 15 100 271 520 1000; do
    run -f -s "$megabytes" /dev/null
    dots=$(head -n 1 <<<"$err" | tr -cd .)
    want=$(((megabytes * 2048 + interval - 1) / interval))
    [ "${#dots}" -eq "$want" ] ||
        problem "$megabytes MB shows ${#dots} dots, not the $want that $interval sectors give"
done

# How much of the size text the start line shows.
shown=$(stated 'at most its first ([0-9]+) characters')
run -f -s 0000000000000000000001 /dev/null
typed=$(sed -nE 's/^blankvol: Initializing \("zeroing"\) (.*)MB image .*/\1/p' <<<"$err")
[ "${#typed}" -eq "$shown" ] || problem "the start line shows ${#typed} characters, not $shown"

[ "$failures" -eq 0 ] || exit 1
echo "manual page: clean, complete, and true of the tool"
