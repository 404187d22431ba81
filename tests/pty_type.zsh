# SPDX-License-Identifier: MIT
# Types keys into an interactive shell on a pseudo-terminal (zsh/zpty) and
# waits until the shell has made DONE_FILE, at most 30 s.
# Usage: zsh -f pty_type.zsh DONE_FILE COMMAND KEYS...
#
# The terminal is raw from the start, so the line discipline never edits
# what is typed ahead: in its line mode a ^U or ^W that arrives before the
# shell's line editor has taken the terminal would erase what came before
# it. Everything may then be typed at once, whatever the shell is doing.
zmodload zsh/zpty || exit 2
done_file=$1 command=$2
shift 2
zpty shell "stty raw -echo && exec $command"
for keys in "$@"; do
    zpty -w -n shell "$keys"
done
integer tries=600
while [[ ! -e $done_file ]] && (( tries-- > 0 )); do
    sleep 0.05
done
zpty -d shell
[[ -e $done_file ]] || { print -u2 "$command did not answer within 30 s"; exit 2 }
