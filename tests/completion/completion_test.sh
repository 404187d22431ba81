#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Completes the lines of completion_cases.sh in a real interactive shell on
# a pseudo-terminal (typed by pty_type.py), with our completion loaded and
# a Tab after each line, and checks the line left and what was offered.
# bash runs twice, plain and on top of the bash-completion package, and its
# file-name rows are also checked against what the same shell completes for
# cat. fish is driven through its line editor, which completes in places
# where `complete -C` shows nothing.
# Usage: completion_test.sh bash|zsh|fish COMPLETION_FILE
set -euo pipefail
# shellcheck source=../test_lib.sh
source "$(dirname "$0")/../test_lib.sh"

shell=$1
completion=$(realpath "$2")
here=$(realpath "$(dirname "$0")")
require_commands python3 python3 -- "$shell" "$shell"
export TERM=xterm

make_work_dir
# bash's own completion of a file name after ~ reads a quote or a backslash
# in HOME as quoting and finds no file, for cat as for blankvol: the shells
# then get a HOME of a plain name, in a new directory of /tmp.
case $work in
*[\'\"\\]*) make_work_dir /tmp ;;
esac
own_home "$work"
cwd=$HOME/cwd
mkdir "$cwd"

# The table: every row for this shell, as typed lines and what they must give;
# with BLANKVOL_COMPLETION_ROW set, only the rows whose typed line matches
# that extended regular expression.
row_filter=${BLANKVOL_COMPLETION_ROW-}
if [ -n "$row_filter" ]; then
    status=0
    [[ '' =~ $row_filter ]] || status=$?
    [ "$status" != 2 ] || fail "BLANKVOL_COMPLETION_ROW is no extended regular expression: '$row_filter'"
fi
typed=() check=() expected=()
row() {
    [[ " $1 " == *" $shell "* ]] || return 0
    [ -z "$row_filter" ] || [[ $2 =~ $row_filter ]] || return 0
    local line=$2 kind=$3
    shift 3
    typed+=("$line")
    check+=("$kind")
    expected+=("$(printf '%s\n' "$@")")
}
# shellcheck source=completion_cases.sh
source "$here/completion_cases.sh"
[ ${#typed[@]} -gt 0 ] || fail "no $shell row's typed line matches '$row_filter'"
(
    cd "$cwd"
    mkdir -- "${DIRECTORIES[@]}"
    touch -- "${FILES[@]}"
    ln -s -- "${LINKS[1]}" "${LINKS[0]}"
)
cd "$cwd"

# Lines typed into the shell: every row, then (bash) every cat row again
# with cat in place of blankvol.
lines=("${typed[@]}")
cat_case=()
if [ "$shell" = bash ]; then
    for i in "${!typed[@]}"; do
        if [ "${check[i]}" = cat ]; then
            cat_case[i]=${#lines[@]}
            lines+=("cat ${typed[i]#blankvol }")
        fi
    done
fi

# drive_SHELL OUT [SETUP]: types every line with a Tab and then ^Xq, whose
# binding writes OUT/line-N (the line after the Tab) and OUT/offered-N
# (what the completion offered, one a line) and clears the line, so every
# line is completed in one line editor with no command run in between.
drive_bash() {
    local out=$1 setup=${2-} keys=() line
    cat >"$work/rc.bash" <<RC
PS1= PS2= PROMPT_COMMAND=
unset HISTFILE
$setup
source ${completion@Q}
# The shell's options as they were, and GLOBIGNORE, set or not: completing
# must leave them so. bash itself clears complete_fullquote when it
# completes a word with ~, for any command.
shell_options() {
    shopt -p | grep -v ' complete_fullquote\$'
    set +o
    declare -p GLOBIGNORE 2>/dev/null || echo "GLOBIGNORE unset"
}
options_before=\$(shell_options)
# Keep what the completion offered: bash unsets COMPREPLY after reading it.
eval "\$(declare -f _blankvol | sed '1s/^_blankvol /_blankvol_offering /')"
_blankvol() { _blankvol_offering "\$@"; offered=("\${COMPREPLY[@]}"); }
case_number=1
case_done() {
    printf '%s\n' "\${offered[@]}" >${out@Q}/offered-\$case_number
    printf '%s' "\$READLINE_LINE" >${out@Q}/line-\$case_number
    [ "\$(shell_options)" = "\$options_before" ] ||
        diff <(echo "\$options_before") <(shell_options) >${out@Q}/options-changed-\$case_number || true
    offered=() READLINE_LINE= READLINE_POINT=0
    case_number=\$((case_number + 1))
}
bind -x '"\C-xq": case_done'
RC
    : >"$work/inputrc"
    for line in "${lines[@]}"; do
        keys+=("$line"$'\t\x18q')
    done
    INPUTRC=$work/inputrc python3 "$here/../pty_type.py" "$out/line-${#lines[@]}" "${keys[@]}" \
        -- bash --noprofile --rcfile "$work/rc.bash" -i
}

drive_zsh() {
    mkdir -p "$work/functions"
    cp "$completion" "$work/functions/_blankvol"
    zsh -f "$here/zsh_complete.zsh" "$work/functions" "$1" "${lines[@]}"
}

# fish_quote TEXT: TEXT as one word of fish, whatever it holds: in fish's
# single quotes only a backslash and a single quote are special.
fish_quote() {
    local text=${1//\\/\\\\}
    printf "'%s'" "${text//\'/\\\'}"
}

drive_fish() {
    local out=$1 keys=() line n=0
    # complete -C gives fish's candidates with their descriptions; the line
    # editor gives the line.
    for line in "${lines[@]}"; do
        n=$((n + 1))
        printf '%s' "$line" >"$out/typed-$n"
        keys+=("$line"$'\t\x18q')
    done
    cat >"$work/setup.fish" <<SETUP
function fish_prompt; end
function fish_greeting; end
set -g fish_autosuggestion_enabled 0
set -g one_dir .
set -g two_dirs . dir
set -g no_value
# Loading the completion leaves the user's shell as it was: no global
# variable of its own.
set -g globals_before (set --global --names)
source $(fish_quote "$completion")
function globals_added
    for name in (set --global --names)
        contains -- \$name \$globals_before globals_before; or echo \$name
    end
end
globals_added >$(fish_quote "$out/globals-added")
set -g case_number 1
function case_done
    set -l out $(fish_quote "$out")
    # The line last: the last row's line file ends the run.
    complete --do-complete=(cat \$out/typed-\$case_number) >\$out/offered-\$case_number
    commandline >\$out/line-\$case_number
    commandline ''
    set case_number (math \$case_number + 1)
end
bind \cxq case_done
SETUP
    python3 "$here/../pty_type.py" "$out/line-$n" "${keys[@]}" \
        -- fish --no-config -i -C "source $(fish_quote "$work/setup.fish")"
}

# check_cases OUT WHAT: compares every row with what the shell left in OUT.
check_cases() {
    local out=$1 what=$2 i n got want
    [ ! -s "$out/globals-added" ] ||
        problem "($what) loading the completion leaves global variables: $(paste -sd ' ' "$out/globals-added")"
    for i in "${!typed[@]}"; do
        n=$((i + 1))
        [ ! -e "$out/options-changed-$n" ] ||
            problem "($what) '${typed[i]}<Tab>' changes the shell's options: $(cat "$out/options-changed-$n")"
        case ${check[i]} in
        line | cat)
            got=$(cat "$out/line-$n")
            want=${expected[i]}
            [ "$got" = "$want" ] ||
                problem "($what) '${typed[i]}<Tab>' gives '$got', not '$want'"
            if [ -n "${cat_case[i]-}" ]; then
                got=$(cat "$out/line-$((cat_case[i] + 1))")
                [ "cat ${want#blankvol }" = "$got" ] ||
                    problem "($what) cat gets '$got' for '${typed[i]}', not the same"
            fi
            ;;
        offers)
            # A directory may carry its slash, a name without a description
            # its tab.
            got=$(sed -e 's|/$||' -e 's|/\t|\t|' -e 's|\t$||' "$out/offered-$n" | LC_ALL=C sort)
            want=$(sed -e 's|\t$||' <<<"${expected[i]}")
            if [ "$shell" = bash ]; then
                want=$(cut -f1 <<<"$want")
            fi
            want=$(LC_ALL=C sort <<<"$want")
            [ "$got" = "$want" ] ||
                problem "($what) '${typed[i]}<Tab>' offers:"$'\n'"$got"$'\n'"not:"$'\n'"$want"
            ;;
        esac
    done
}

# run_shell WHAT [SETUP]
runs=()
run_shell() {
    local out
    out=$(mktemp -d "$work/out-XXXXXX")
    "drive_$shell" "$out" "${2-}" || fail "$shell did not complete the lines ($1)"
    check_cases "$out" "$1"
    runs+=("$1")
}

case $shell in
bash)
    # No line may end a shell that stops at the first failing command.
    run_shell "plain bash, set -e" "set -e"
    [ "$failures" -eq 0 ] || fail "$failures bash completion check(s) failed in a plain bash"
    # Whatever the user's glob options, the same lines, and the options kept.
    run_shell "plain bash, noglob and every glob option" \
        "set -e -o noglob; shopt -s nullglob failglob extglob nocaseglob nocasematch dotglob; GLOBIGNORE='*.img'"
    bash_completion=/usr/share/bash-completion/bash_completion
    [ -r "$bash_completion" ] ||
        skip "$bash_completion is missing (Debian package bash-completion); plain bash passed"
    run_shell "bash with bash-completion" "source $bash_completion"
    want_runs=3
    ;;
*)
    run_shell "$shell"
    want_runs=1
    # fish keeps its runtime files in the runtime folder own_home gives it,
    # which it takes only as its user's alone: else in /tmp/fish.USER,
    # outside the test's home.
    [ "$shell" != fish ] || [ -e "$XDG_RUNTIME_DIR/fish_universal_variables.notifier" ] ||
        problem "fish made no runtime file in $XDG_RUNTIME_DIR, so it wrote them outside the test's home"
    ;;
esac
[ "$failures" -eq 0 ] || fail "$failures $shell completion check(s) failed"
# Each way of running the shell that this test names must have run.
[ ${#runs[@]} -eq "$want_runs" ] || fail "$shell ran ${#runs[@]} ways (${runs[*]}), not $want_runs"
echo "$shell completion: all ${#typed[@]} rows${row_filter:+ matching '$row_filter'} passed in each of: ${runs[*]}"
