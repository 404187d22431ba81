# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# The judgements package_test.sh makes of a built package, one function
# each, so that package_check_test.sh can show each one failing on a
# package spoiled for it. Sourced after test_lib.sh; each reports through
# problem.

# same_bytes NAME A B: two builds of NAME made the same bytes.
same_bytes() {
    cmp -s "$2" "$3" || problem "$1 differs between builds at two paths"
}

# configures_no_test LOG: a nocheck build neither looks for GoogleTest nor
# builds or runs a test.
configures_no_test() {
    # A build that never ran, or never configured, configures no test
    # either: the log must show the configure step.
    grep -qE '^-- Build files have been written' "$1" 2>/dev/null ||
        { problem "$1 shows no configure step: the nocheck build did not run"; return; }
    ! grep -qE 'GTest|gtest|blankvol_[a-z]+_tests|Test project' "$1" ||
        problem "a nocheck build configured tests ($1)"
}

# fields_hold DEB: the control fields users and apt see.
fields_hold() {
    local deb=$1
    field_is() {
        local got
        got=$(dpkg-deb -f "$deb" "$1")
        [[ $got =~ $2 ]] || problem "field $1 is '$got'"
    }
    field_is Package '^blankvol$'
    field_is Version '^1\.0$'
    field_is Section '^utils$'
    field_is Maintainer '^.+ <.+@.+>$'
    # The C library, and nothing else: no C++ runtime, no second library.
    field_is Depends '^libc6 \(>= [0-9.]+\)$'
    field_is Description $'^make blank.*\n .+'
}

# lintian_clean OUTPUT: lintian's report, every level shown, holds no tag
# that is not overridden (those show as O:, notes as N:).
lintian_clean() {
    ! grep -q '^[EWIPX]: ' <<<"$1" || problem "lintian has tags that are not overridden"
}

# hardened BINARY: what a distribution expects of a binary it ships.
hardened() {
    local report feature
    report=$(hardening-check "$1" || true)
    echo "$report"
    for feature in "Position Independent Executable" "Stack protected" "Read-only relocations" \
        "Immediate binding"; do
        grep -q "^ $feature: yes" <<<"$report" || problem "$1: $feature is not 'yes'"
    done
}

# copyright_licences_match FILE: each licence a Files paragraph names has
# its text, in the paragraph or in a License paragraph of its own.
# copyright_is_the_licence COPYRIGHT LICENSE: the Debian copyright file's
# Expat text is LICENSE's, word for word, and its copyright line LICENSE's.
copyright_is_the_licence() {
    local text licence holder
    # The stand-alone License paragraph, whose lines are the text.
    text=$(awk 'BEGIN { RS = ""; ORS = "\n\n" } /^License: Expat\n/ { sub(/^License: Expat\n/, ""); print }' "$1" |
        sed -e 's/^ //' -e 's/^\.$//' | sed -e :a -e '/^\n*$/{$d;N;ba' -e '}')
    licence=$(sed -n '/^Permission is hereby granted/,$p' "$2")
    [ -n "$text" ] && [ "$text" = "$licence" ] ||
        problem "$1: the Expat text is not LICENSE's:"$'\n'"$(diff <(echo "$licence") <(echo "$text") | head -n 10)"
    holder=$(sed -n 's/^Copyright (c) //p' "$2")
    grep -qxF "Copyright: $holder" "$1" || problem "$1: no 'Copyright: $holder', as LICENSE gives"
}

copyright_licences_match() {
    local missing
    missing=$(python3 - "$1" <<'PY'
import re, sys
paragraphs = re.split(r"\n\s*\n", open(sys.argv[1]).read().strip())
texts, named = set(), []
for paragraph in paragraphs:
    match = re.search(r"^License: *(\S+)[^\n]*((?:\n[ \t].*)*)", paragraph, re.M)
    if not match:
        continue
    if match.group(2).strip():
        texts.add(match.group(1))
    if paragraph.startswith("Files:"):
        named.append(match.group(1))
print(" ".join(name for name in named if name not in texts))
PY
)
    [ -z "$missing" ] || problem "$1: no text for the licence $missing"
}
