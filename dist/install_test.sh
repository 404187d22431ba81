#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The install steps an archive's README gives work as a user meets them: as
# a user who is not root (nobody, when run as root), with an empty HOME, the
# README's install block and then each shell's block; in a new shell of
# each, `blankvol --version` and `man -w blankvol` work, and Tab, typed on a
# terminal after "blankvol --f", completes the option. Its uninstall block then leaves nothing of blankvol's under HOME,
# fish's completions made from the manual page included.
# Usage: install_test.sh DIR    (an unpacked Linux archive)
set -euo pipefail
here=$(realpath "$(dirname "$0")")
source "$here/../tests/test_lib.sh"
require_commands bash bash -- zsh zsh -- fish fish -- man-db man -- python3 python3

archive=$(realpath "$1")
make_work_dir
chmod 755 "$work"
# What is made here is for another user to read, whatever the caller's umask.
umask 022
cp -R "$archive" "$work/archive"
chmod -R a+rX "$work/archive"
home=$work/home
mkdir "$home"
# as_user COMMAND...: COMMAND as the user, in the archive's folder, with
# only HOME, PATH, LANG and TERM set, as a new login would have them.
as_user=()
if [ "$(id -u)" -eq 0 ]; then
    require_commands util-linux setpriv
    chown 65534:65534 "$home"
    as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
    dir=$work
    while [ "$dir" != / ]; do
        [[ $(stat -c %A "$dir" | cut -c10) == [xt] ]] ||
            skip "nobody cannot reach $work: $dir is not searchable by others (set TMPDIR)"
        dir=$(dirname "$dir")
    done
fi
as_user() {
    (cd "$work/archive" && env -i HOME="$home" PATH=/usr/bin:/bin LANG=C TERM=dumb "${as_user[@]}" "$@")
}

# block NAME: the README's code block whose first line is "# NAME".
block() {
    awk -v name="# $1" '/^```/ { if (on) exit; start = 1; next }
        start { start = 0; on = ($0 == name) } on' "$archive/README.md"
}
for name in install bash zsh fish uninstall; do
    [ -n "$(block "$name")" ] || fail "README.md has no block starting '# $name'"
done

as_user sh -ec "$(block install)" || fail "the install block failed"

# The probes' files: nobody may not reach this script's directory.
probe=$work/probe
mkdir "$probe"
cp "$here/../tests/pty_type.py" "$probe/"
chmod 644 "$probe/pty_type.py"
[ "$(id -u)" -ne 0 ] || chown 65534:65534 "$probe"

# shell_checks WHAT OUTPUT: a new shell's --version and man -w.
shell_checks() {
    local what=$1 out=$2
    grep -qx "blankvol version [0-9.]*" <<<"$out" || problem "($what) blankvol --version: $out"
    grep -qx "$home/.local/share/man/man1/blankvol.1" <<<"$out" || problem "($what) man -w blankvol: $out"
}
# tab_checks SHELL COMMAND...: COMMAND, a new interactive SHELL that reads the
# user's startup files and then binds ^Xq to write its line to $probe/SHELL,
# is typed "blankvol --f", Tab, ^Xq on a terminal; the line must then hold
# the whole option.
tab_checks() {
    local shell=$1 line
    shift
    as_user python3 "$probe/pty_type.py" "$probe/$shell" $'blankvol --f\t\x18q' -- "$@" ||
        problem "($shell) typing into a new shell failed"
    line=$(cat "$probe/$shell" 2>/dev/null) || line="(nothing)"
    [ "${line% }" = "blankvol --force" ] || problem "($shell) 'blankvol --f<Tab>' gives '$line', not 'blankvol --force'"
}

as_user sh -ec "$(block bash)" || problem "the bash block failed"
shell_checks bash "$(as_user bash -i -c 'blankvol --version; man -w blankvol' 2>&1)"
cat >"$probe/rc.bash" <<'RC'
. ~/.bashrc
PS1=
probe_done() { printf '%s' "$READLINE_LINE" >"$PROBE/bash"; }
bind -x '"\C-xq": probe_done'
RC
tab_checks bash env PROBE="$probe" bash --noprofile --rcfile "$probe/rc.bash" -i

as_user sh -ec "$(block zsh)" || problem "the zsh block failed"
shell_checks zsh "$(as_user zsh -i -c 'blankvol --version; man -w blankvol' 2>&1)"
mkdir "$probe/zsh-dot"
cat >"$probe/zsh-dot/.zshrc" <<'RC'
source ~/.zshrc
PS1= RPS1=
probe-done() { print -rn -- "$BUFFER" >| $PROBE/zsh; }
zle -N probe-done
bindkey '^Xq' probe-done
RC
tab_checks zsh env PROBE="$probe" ZDOTDIR="$probe/zsh-dot" zsh -i

as_user fish -c "$(block fish)" || problem "the fish block failed"
shell_checks fish "$(as_user fish -c 'blankvol --version; man -w blankvol' 2>&1)"
cat >"$probe/probe.fish" <<'RC'
function fish_prompt; end
function fish_greeting; end
function probe_done; commandline >$PROBE/fish; end
bind \cxq probe_done
RC
tab_checks fish env PROBE="$probe" fish -i -C 'source $PROBE/probe.fish'
# What fish makes of the manual pages on its first interactive start.
as_user fish -c fish_update_completions >/dev/null 2>&1 || problem "fish_update_completions failed"
[ -e "$home/.local/share/fish/generated_completions/blankvol.fish" ] ||
    problem "fish made no completion of the manual page, so the uninstall of it is not shown"

as_user sh -ec "$(block uninstall)" || problem "the uninstall block failed"
left=$(python3 - "$home" <<'LEFT'
import os, sys
home = sys.argv[1]
for top, _, names in os.walk(home):
    for name in names:
        path = os.path.join(top, name)
        text = open(path, "rb").read().replace(home.encode(), b"")
        if b"blankvol" in name.encode() or b"blankvol" in text:
            print(path[len(home) + 1:])
LEFT
)
[ -z "$left" ] || problem "the uninstall leaves under HOME: $(tr '\n' ' ' <<<"$left")"

finish "README's install: bash, zsh and fish find blankvol, its page and its completion in a new shell; the uninstall leaves nothing"
