#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Drives the bash completion as bash would (COMP_WORDS, COMP_CWORD,
# COMP_LINE, COMP_POINT), in a plain bash and, where it is installed, on top
# of the bash-completion package.
# Usage: completion_test.sh COMPLETION_FILE
set -euo pipefail

completion=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
touch disk.img data.bin -- -odd.img
mkdir dir

failures=0

# complete_words SETUP EXPECTED WORD...: the completion of the last WORD, one per line,
# sorted, must be EXPECTED.
complete_words() {
    local setup=$1 expected=$2
    shift 2
    local got
    got=$(bash --norc --noprofile -c '
        '"$setup"'
        source "$0"
        COMP_WORDS=("${@}")
        COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
        COMP_LINE="${COMP_WORDS[*]}"
        COMP_POINT=${#COMP_LINE}
        _blankvol blankvol "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
        printf "%s\n" "${COMPREPLY[@]}" | sort' "$completion" "$@")
    if [ "$got" != "$expected" ]; then
        printf 'FAIL (%s): %s\n  expected: %s\n  got:      %s\n' "${setup:-plain bash}" "$*" \
            "$(echo $expected)" "$(echo $got)" >&2
        failures=$((failures + 1))
    fi
}

run_cases() {
    local setup=$1
    local c=complete_words
    $c "$setup" "$(printf '%s\n' --force --help --size --version)" blankvol --
    $c "$setup" "$(printf '%s\n' --force --help --size --version -f -s | sort)" blankvol -
    $c "$setup" "--size" blankvol --s
    $c "$setup" "--force" blankvol -s 1 --f
    $c "$setup" "" blankvol -s ""
    $c "$setup" "" blankvol -fs ""
    $c "$setup" "" blankvol --size ""
    $c "$setup" "" blankvol --s ""
    $c "$setup" "" blankvol --size = ""
    $c "$setup" "" blankvol disk.img -s d
    $c "$setup" "$(printf '%s\n' data.bin dir disk.img)" blankvol -s 10 d
    $c "$setup" "$(printf '%s\n' -odd.img data.bin dir disk.img | sort)" blankvol -f ""
    $c "$setup" "-odd.img" blankvol -s 1 -- -
    $c "$setup" "data.bin" blankvol --size = 5 da
}

run_cases ""
bash_completion=/usr/share/bash-completion/bash_completion
if [ -r "$bash_completion" ]; then
    run_cases "source $bash_completion"
else
    echo "bash-completion not installed: checked in a plain bash only"
fi

if [ "$failures" -ne 0 ]; then
    echo "$failures completion case(s) failed" >&2
    exit 1
fi
echo "completion: all cases passed"
