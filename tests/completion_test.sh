#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Completes command lines in a real interactive bash on a pseudo-terminal
# (typed by pty_type.zsh), in a plain bash and on top of the bash-completion
# package, and checks what lands on the command line, quoting included, and
# what the completion offered.
# Usage: completion_test.sh COMPLETION_FILE
set -euo pipefail
source "$(dirname "$0")/test_lib.sh"

completion=$(realpath "$1")
driver=$(realpath "$(dirname "$0")/pty_type.zsh")
require_commands zsh zsh
bash_completion=/usr/share/bash-completion/bash_completion

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
own_home "$work"
: >"$work/inputrc"
mkdir "$work/cwd"
cd "$work/cwd"
touch disk.img disk-old.img data.bin -- -odd.img 'space name.img' 'vm-2026-12-21T10:00.img' \
    'vm=disk.img' "it's.img" 'a"b.img' $'new\nline.img'
mkdir dir

# Each case: what is typed before the tab, the line after it, and what the
# completion offered (one per line; none where it is left out).
typed=()
line_after=()
offered=()
case_() {
    typed+=("$1")
    line_after+=("$2")
    offered+=("${3-}")
}
case_ 'blankvol --' 'blankvol --' $'--force\n--help\n--size\n--version'
case_ 'blankvol -' 'blankvol -' $'--force\n--help\n--size\n--version\n-f\n-s'
case_ 'blankvol --s' 'blankvol --size ' '--size'
case_ 'blankvol -s 1 --f' 'blankvol -s 1 --force ' '--force'
# Nothing after a size option: a number comes next.
case_ 'blankvol -s ' 'blankvol -s '
case_ 'blankvol -fs ' 'blankvol -fs '
case_ 'blankvol --size ' 'blankvol --size '
case_ 'blankvol --s ' 'blankvol --s '
case_ 'blankvol --si ' 'blankvol --si '
case_ 'blankvol --size=' 'blankvol --size='
case_ 'blankvol --s=' 'blankvol --s='
# File names, quoted as the shell needs them.
case_ 'blankvol -s 10 sp' 'blankvol -s 10 space\ name.img ' 'space name.img'
case_ "blankvol 'sp" "blankvol 'space name.img' " 'space name.img'
case_ 'blankvol "sp' 'blankvol "space name.img" ' 'space name.img'
case_ 'blankvol space\ n' 'blankvol space\ name.img ' 'space name.img'
case_ 'blankvol it' "blankvol it\\'s.img " "it's.img"
case_ 'blankvol a' 'blankvol a\"b.img ' 'a"b.img'
# Names with ":" and "=", where bash splits its words. (bash quotes a ":"
# that it inserts itself, as for every command.)
case_ 'blankvol vm-2026-12-21T10:' 'blankvol vm-2026-12-21T10:00.img ' '00.img'
case_ 'blankvol vm-2026-12-21T1' 'blankvol vm-2026-12-21T10\:00.img ' 'vm-2026-12-21T10:00.img'
case_ 'blankvol vm=d' 'blankvol vm=disk.img ' 'disk.img'
case_ "blankvol 'vm=d" "blankvol 'vm=disk.img' " 'vm=disk.img'
case_ 'blankvol --size=5 da' 'blankvol --size=5 data.bin ' 'data.bin'
case_ 'blankvol di' 'blankvol di' $'dir\ndisk-old.img\ndisk.img'
case_ 'blankvol dis' 'blankvol disk' $'disk-old.img\ndisk.img'
case_ 'blankvol -s 1 -- -' 'blankvol -s 1 -- -odd.img ' '-odd.img'
# A name with a newline cannot be typed back whole; no piece of it is offered.
case_ 'blankvol new' 'blankvol new'

# run_cases SETUP: one interactive bash for all the cases. ^Xq, after the
# tab, records the line and what the completion offered, then clears the line.
run_cases() {
    local setup=$1 out=$work/out-${1:+with-package} i
    mkdir -p "$out"
    cat >"$work/rc.bash" <<RC
PS1= PS2= PROMPT_COMMAND=
unset HISTFILE
$setup
source ${completion@Q}
# Keep what the completion offered: bash unsets COMPREPLY after reading it.
eval "\$(declare -f _blankvol | sed '1s/^_blankvol /_blankvol_offering /')"
_blankvol() { _blankvol_offering "\$@"; offered=("\${COMPREPLY[@]}"); }
case_number=1
case_done() {
    printf '%s\n' "\${offered[@]}" | LC_ALL=C sort | sed '/^\$/d' >${out@Q}/offered-\$case_number
    printf '%s' "\$READLINE_LINE" >${out@Q}/line-\$case_number
    offered=() READLINE_LINE= READLINE_POINT=0
    ((case_number++))
}
bind -x '"\C-xq": case_done'
RC
    local keys=()
    for i in "${!typed[@]}"; do
        keys+=("${typed[i]}"$'\t\x18q')
    done
    INPUTRC=$work/inputrc zsh -f "$driver" "$out/line-${#typed[@]}" \
        "bash --noprofile --rcfile ${work@Q}/rc.bash -i" "${keys[@]}" ||
        fail "bash did not complete the lines (${setup:-plain bash})"
    for i in "${!typed[@]}"; do
        local n=$((i + 1)) got_line got_offered
        got_line=$(cat "$out/line-$n")
        got_offered=$(cat "$out/offered-$n")
        [ "$got_line" = "${line_after[i]}" ] ||
            problem "(${setup:-plain bash}) '${typed[i]}<Tab>' gives '$got_line', not '${line_after[i]}'"
        [ "$got_offered" = "$(LC_ALL=C sort <<<"${offered[i]}" | sed '/^$/d')" ] ||
            problem "(${setup:-plain bash}) '${typed[i]}<Tab>' offers:"$'\n'"$got_offered"
    done
}

run_cases ""
[ "$failures" -eq 0 ] || fail "$failures bash completion check(s) failed in a plain bash"
[ -r "$bash_completion" ] ||
    skip "$bash_completion is missing (Debian package bash-completion); plain bash passed"
run_cases "source $bash_completion"
[ "$failures" -eq 0 ] || fail "$failures bash completion check(s) failed"
echo "bash completion: all ${#typed[@]} lines, in a plain bash and with bash-completion"
