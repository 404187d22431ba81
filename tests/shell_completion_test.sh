#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Completes command lines in zsh or fish itself, with our completion
# loaded, and compares every candidate and its description: the options
# with the help text's words, nothing after the size option, file names
# elsewhere and after --.
# Usage: shell_completion_test.sh zsh|fish COMPLETION_FILE
set -euo pipefail
source "$(dirname "$0")/test_lib.sh"

shell=$1
completion=$(realpath "$2")
driver=$(realpath "$(dirname "$0")/zsh_complete.zsh")
require_commands "$shell" "$shell"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
own_home "$work"
mkdir "$work/functions" "$work/cwd"
cd "$work/cwd"
touch disk.img data.bin -- -odd.img
mkdir dir

FORCE='force creation of disk images even if they already exist.'
HELP='display this help and exit'
SIZE='set disk image size in megabytes'
VERSION='display version information and exit'
long_options=$'--force\t'"$FORCE"$'\n--help\t'"$HELP"$'\n--size\t'"$SIZE"$'\n--version\t'"$VERSION"
all_options=$'-f\t'"$FORCE"$'\n-s\t'"$SIZE"$'\n'"$long_options"
all_files=$'-odd.img\t\ndata.bin\t\ndir\t\ndisk.img\t'
d_files=$'data.bin\t\ndir\t\ndisk.img\t'

# Each case: a command line, and the candidates it must get, one
# "candidate<TAB>description" a line.
lines=()
expected=()
case_() {
    lines+=("$1")
    expected+=("$2")
}
case_ 'blankvol --' "$long_options"
case_ 'blankvol -' "$all_options"$'\n-odd.img\t'
case_ 'blankvol --s' $'--size\t'"$SIZE"
case_ 'blankvol --v' $'--version\t'"$VERSION"
case_ 'blankvol a.img --f' $'--force\t'"$FORCE"
case_ 'blankvol -s ' ''
case_ 'blankvol --size ' ''
case_ 'blankvol --size=' ''
case_ 'blankvol -fs ' ''
# blankvol takes any unambiguous prefix of --size as --size, so a number
# comes next; the options without an argument take none after "=".
case_ 'blankvol --s ' ''
case_ 'blankvol --si ' ''
case_ 'blankvol --siz ' ''
case_ 'blankvol --s=' ''
case_ 'blankvol --si=' ''
case_ 'blankvol --force=' ''
case_ 'blankvol --fo=' ''
case_ 'blankvol --help=' ''
case_ 'blankvol --version=' ''
case_ 'blankvol -- --s ' "$all_files"
case_ 'blankvol d' "$d_files"
case_ 'blankvol -s 10 d' "$d_files"
case_ 'blankvol --size=5 ' "$all_files"
case_ 'blankvol -s 1 -- -' $'-odd.img\t'
case_ 'blankvol -- --' ''

# Prints each line's candidates, each group ended by a line "--".
complete_lines() {
    case $shell in
    zsh)
        cp "$completion" "$work/functions/_blankvol"
        zsh -f "$driver" "$work/functions" "$@"
        ;;
    fish)
        fish --no-config -c '
            source $argv[1]
            for line in $argv[2..-1]
                complete -C"$line"
                printf "%s\n" --
            end' "$completion" "$@"
        ;;
    esac
}

# A directory may carry its slash, and a candidate without a description
# its tab, or not.
normalise() { sed -e 's|\t$||' -e 's|/$||' -e 's|/\t|\t|' | LC_ALL=C sort; }

all=$(complete_lines "${lines[@]}")
failures=0
for i in "${!lines[@]}"; do
    # The i-th group of the output.
    got=$(awk -v want="$i" '$0 == "--" { n++; next } n == want' <<<"$all" | normalise)
    want=$(printf '%s' "${expected[i]}" | normalise)
    if [ "$got" != "$want" ]; then
        printf 'FAIL (%s): %s\n--- expected\n%s\n--- got\n%s\n' "$shell" "${lines[i]}" "$want" "$got" >&2
        failures=$((failures + 1))
    fi
done
groups=$(grep -c '^--$' <<<"$all" || true)
[ "$groups" -eq "${#lines[@]}" ] || fail "$shell answered $groups of ${#lines[@]} lines"
[ "$failures" -eq 0 ] || fail "$failures $shell completion case(s) failed"
echo "$shell completion: all ${#lines[@]} cases passed"
