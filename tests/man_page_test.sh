#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The manual page formats without a warning, and names every option, the
# environment variable, the size limit and every message the tool prints.
# Usage: man_page_test.sh MAN_PAGE
set -euo pipefail
source "$(dirname "$0")/test_lib.sh"

page=$1
require_commands groff-base groff

warnings=$(groff -man -ww -z "$page" 2>&1)
[ -z "$warnings" ] || fail "groff warns:"$'\n'"$warnings"

# Wide lines, so no phrase is broken or hyphenated; no overstrike.
text=$(groff -man -Tascii -rLL=300n -P-cbou "$page")
failures=0
for phrase in -f --force --help -s --size --version POSIXLY_CORRECT "2000 megabytes" \
    "EXIT STATUS" "DIAGNOSTICS" "NOTES" "replaced by /dev/null" "EXAMPLES" "format=raw" \
    "blankvol: Initializing (\"zeroing\") 10MB image a.img.." "blankvol: Done." SIGXFSZ \
    "preallocation=full" "blankvol: The disk image already exists!" \
    "blankvol: Images larger than 2000 MB are not currently supported." \
    "blankvol: Too few arguments" \
    "Try 'blankvol --help' for more information." \
    "blankvol: An error occured writing diskimage"; do
    if ! grep -qF -e "$phrase" <<<"$text"; then
        echo "FAIL: the manual page does not mention: $phrase" >&2
        failures=$((failures + 1))
    fi
done
[ "$failures" -eq 0 ] || exit 1
echo "manual page: clean, and names every option and message"
