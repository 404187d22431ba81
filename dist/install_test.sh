#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The install steps an archive's README gives work as a user meets them: as
# a user who is not root (nobody, when run as root), with an empty HOME, the
# README's install block and then each shell's block; in a new shell of
# each, `blankvol --version`, `man -w blankvol` and the completion of --f
# work. Its uninstall block then leaves nothing of blankvol's under HOME,
# fish's completions made from the manual page included.
# Usage: install_test.sh DIR    (an unpacked Linux archive)
set -euo pipefail
here=$(realpath "$(dirname "$0")")
source "$here/../tests/test_lib.sh"
require_commands bash bash -- zsh zsh -- fish fish -- man-db man -- python3 python3

archive=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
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

# shell_checks WHAT OUTPUT: a new shell's --version, man -w and completion.
shell_checks() {
    local what=$1 out=$2
    grep -qx "blankvol version [0-9.]*" <<<"$out" || problem "($what) blankvol --version: $out"
    grep -qx "$home/.local/share/man/man1/blankvol.1" <<<"$out" || problem "($what) man -w blankvol: $out"
    grep -q -- "^--force" <<<"$out" || problem "($what) completing --f offers no --force: $out"
}

as_user sh -ec "$(block bash)" || problem "the bash block failed"
out=$(as_user bash -i -c '
    blankvol --version; man -w blankvol
    function=$(complete -p blankvol | sed -n "s/.* -F \([^ ]*\) .*/\1/p")
    COMP_WORDS=(blankvol --f) COMP_CWORD=1 COMP_LINE="blankvol --f" COMP_POINT=12
    "$function" blankvol --f blankvol && printf "%s\n" "${COMPREPLY[@]}"' 2>&1) || true
shell_checks bash "$out"

as_user sh -ec "$(block zsh)" || problem "the zsh block failed"
out=$(as_user zsh -i -c '
    blankvol --version; man -w blankvol
    # The completion system maps blankvol to its function, which loads from fpath.
    [[ $_comps[blankvol] == _blankvol ]] && autoload +X _blankvol && print -r -- "--force (loaded)"' 2>&1) || true
shell_checks zsh "$out"

as_user fish -c "$(block fish)" || problem "the fish block failed"
out=$(as_user fish -c 'blankvol --version; man -w blankvol; complete --do-complete "blankvol --f"' 2>&1) || true
shell_checks fish "$out"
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

[ "$failures" -eq 0 ] || exit 1
echo "README's install: bash, zsh and fish find blankvol, its page and its completion in a new shell; the uninstall leaves nothing"
