#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The install and uninstall steps an archive's README gives work as a user
# pastes them: as a user who is not root (nobody, when run as root), with
# an empty HOME, each block pasted (bracketed, as a terminal pastes) into
# an interactive bash, zsh or fish on a terminal. None prints an error.
# After the install and the shell's own block, a new login shell and a new
# shell that is not one each find blankvol on PATH, find its manual page,
# and complete "blankvol --f" with Tab. After the uninstall, pasted into a
# new shell or straight after the install into the same one, no file or
# line under HOME names blankvol, no folder the install made is left
# empty, and a new shell finds no blankvol.
# Usage: install_check.sh DIR [SHELL...]   (an unpacked Linux archive;
#        bash, zsh and fish unless named)
set -euo pipefail
here=$(realpath "$(dirname "$0")")
# shellcheck source=../tests/test_lib.sh
source "$here/../tests/test_lib.sh"
require_commands bash bash -- zsh zsh -- fish fish -- man-db man -- python3 python3

archive=$(realpath "$1")
shift
shells=("$@")
[ ${#shells[@]} -gt 0 ] || shells=(bash zsh fish)
make_work_dir
chmod 755 "$work"
# What is made here is for another user to read, whatever the caller's umask.
umask 022
cp -R "$archive" "$work/archive"
chmod -R a+rX "$work/archive"
as_user=()
if [ "$(id -u)" -eq 0 ]; then
    require_commands util-linux setpriv
    as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
    dir=$work
    while [ "$dir" != / ]; do
        [[ $(stat -c %A "$dir" | cut -c10) == [xt] ]] ||
            skip "nobody cannot reach $work: $dir is not searchable by others (set TMPDIR)"
        dir=$(dirname "$dir")
    done
fi
# The probes' files: nobody may not reach this script's directory.
probe=$work/probe
mkdir "$probe"
cp "$here/../tests/pty_type.py" "$probe/"
chmod 644 "$probe/pty_type.py"

# block NAME: the README's code block opened by "```LANGUAGE NAME".
block() {
    awk -v name="$1" '/^```/ { if (on) exit; split($0, info, " "); on = (info[2] == name); next } on' \
        "$archive/README.md"
}
for name in install bash zsh fish uninstall uninstall-fish; do
    [ -n "$(block "$name")" ] || fail "README.md has no block opened by '\`\`\`... $name'"
done
# Each path under ~ that the prose names is one that a block uses.
blocks_text=$(for name in install bash zsh fish uninstall uninstall-fish; do block "$name"; done)
while IFS= read -r path; do
    grep -qF -- "$path" <<<"$blocks_text" || problem "README.md's prose names $path, which none of its blocks uses"
done < <(awk '/^```/ { on = !on; next } !on' "$archive/README.md" | grep -oE '~/[A-Za-z0-9._/-]*[A-Za-z0-9_]' | sort -u)

# in_terminal HOME NAME KEYS COMMAND...: COMMAND, as the user in the
# archive's folder with only HOME, PATH, LANG, TERM, the runtime directory
# a login session gives (without one, fish makes /tmp/fish.USER) and PROBE
# set, as a new terminal starts it, is typed KEYS and then told to make its
# done file; what it draws goes to $probe/NAME/screen.
in_terminal() {
    local home=$1 name=$2 keys=$3 out=$probe/$2
    shift 3
    mkdir -p "$out"
    [ "$(id -u)" -ne 0 ] || chown 65534:65534 "$out"
    (cd "$work/archive" && env -i HOME="$home" PATH=/usr/bin:/bin LANG=C TERM=xterm-256color \
        XDG_RUNTIME_DIR="$home.runtime" PROBE="$out" PTY_TRANSCRIPT="$out/screen" PTY_WAIT_SECONDS=15 "${as_user[@]}" python3 "$probe/pty_type.py" \
        "$out/done" "$keys" $'touch "$PROBE/done"\r' -- "$@") ||
        problem "($name) the shell did not finish what was typed"
}
# pasted SHELL BLOCK...: the keys that paste each block into SHELL as a
# terminal does, each followed by a line that keeps the block's status in
# $PROBE/status-BLOCK.
pasted() {
    local shell=$1 name keys='' status='$?'
    shift
    [ "$shell" != fish ] || status='$status'
    for name in "$@"; do
        keys+=$'\e[200~'"$(block "$name")"$'\e[201~\r'
        keys+="echo $status >\"\$PROBE/status-$name\""$'\r'
    done
    printf '%s' "$keys"
}
# ended_well NAME BLOCK...: each block pasted in NAME's terminal ended with
# status 0, as a prompt that shows a failure would not.
ended_well() {
    local name=$1 block status
    shift
    for block in "$@"; do
        status=$(cat "$probe/$name/status-$block" 2>/dev/null) || status="(none kept)"
        [ "$status" = 0 ] || problem "($name) the $block block ends with status $status"
    done
}
# errors NAME: the error messages on NAME's screen, if any.
errors() {
    sed 's/\x1b\[[0-9;?]*[A-Za-z]//g; s/\x1b[]()][^\x07\x1b]*[\x07]\{0,1\}//g' "$probe/$1/screen" | tr '\r' '\n' |
        grep -E '(^|[^a-z])(bash|zsh|fish|sh|rm|grep|cat|mkdir|cp|rmdir|mv|touch)(: | \(line)|command not found|[Nn]o matches|Missing end|[Ss]yntax error|parse error|Unknown command' ||
        true
}
# pastes_cleanly NAME: nothing on NAME's screen is an error.
pastes_cleanly() {
    local said
    said=$(errors "$1")
    [ -z "$said" ] || problem "($1) pasting printed errors:"$'\n'"$said"
}
# finds_everything HOME SHELL: in a new shell of each kind, blankvol, its
# manual page and the completion of "--f".
finds_everything() {
    local home=$1 shell=$2 kind name line
    local started
    for kind in login not-login; do
        name=$shell-$(basename "$home")-new-$kind
        # How a terminal starts the shell, as a login shell or not.
        started=("$shell")
        [ "$kind" != login ] || started+=(-l)
        # Tab, then the line is echoed into a file: Enter runs the whole
        # line, wherever the cursor is.
        in_terminal "$home" "$name" $'blankvol --f\t\x01echo >"$PROBE/line" \r'$'blankvol --version >"$PROBE/found" 2>&1; man -w blankvol >>"$PROBE/found" 2>&1\r' \
            "${started[@]}"
        grep -qx "blankvol version [0-9.]*" "$probe/$name/found" 2>/dev/null ||
            problem "($name) blankvol --version: $(cat "$probe/$name/found" 2>/dev/null)"
        grep -qx "$home/.local/share/man/man1/blankvol.1" "$probe/$name/found" 2>/dev/null ||
            problem "($name) man -w blankvol: $(cat "$probe/$name/found" 2>/dev/null)"
        line=$(cat "$probe/$name/line" 2>/dev/null) || line="(nothing)"
        [ "${line% }" = "blankvol --force" ] || problem "($name) 'blankvol --f<Tab>' gives '$line', not 'blankvol --force'"
    done
}
# startup_files HOME: each startup file the blocks may write, and fish's
# own setting, as they are.
startup_files() {
    local file
    for file in .bashrc .bash_profile .bash_login .profile .zshrc; do
        [ ! -f "$1/$file" ] || sed "s|^|$file: |" "$1/$file"
    done
    grep -h 'fish_user_paths' "$1/.config/fish/fish_variables" 2>/dev/null || true
}
# The shells' histories hold what was pasted, as for any command.
HISTORIES=(.bash_history .zsh_history .local/share/fish/fish_history)
# made_folders: the folders the install block makes, from HOME.
made_folders() {
    block install | awk '/^mkdir -p/ { on = 1 } on { print; if ($0 !~ /\\$/) exit }' | grep -oE '~/[^ ]+' |
        sed 's|^~/||'
}
# nothing_left HOME SHELL BEFORE: no file or line names blankvol, no
# folder the install made (it was not in BEFORE) is empty, and a new shell
# finds no blankvol.
nothing_left() {
    local home=$1 shell=$2 before=$3 named empty name
    name=$2-$(basename "$1")-after
    # A file names blankvol where it does outside the home's own path,
    # which may hold the word (a user or folder so named); fish keeps the
    # path in its variables with \xHH escapes, which are read as bytes.
    named=$({ find "$home" -type f -print0 | while IFS= read -r -d '' file; do
        content=$(tr -d '\0' <"$file" 2>/dev/null)
        content=$(printf '%b' "$content")
        [[ ${content//"$home"/} != *blankvol* ]] || echo "${file#"$home"/}"
    done; find "$home" -name '*blankvol*' -printf '%P\n'; } |
        grep -vxF -f <(printf '%s\n' "${HISTORIES[@]}") || true)
    [ -z "$named" ] || problem "($shell) the uninstall leaves what names blankvol: $(sort -u <<<"$named" | paste -sd ' ')"
    empty=$(made_folders | while read -r folder; do
        while [ "$folder" != . ]; do
            [ ! -d "$home/$folder" ] || [ -n "$(ls -A "$home/$folder")" ] || grep -qxF "$folder" "$before" ||
                echo "$folder"
            folder=$(dirname "$folder")
        done
    done | sort -u)
    [ -z "$empty" ] || problem "($shell) the uninstall leaves empty folders it made: $(paste -sd ' ' <<<"$empty")"
    in_terminal "$home" "$name" $'command -v blankvol >"$PROBE/found"\r' "$shell" -l
    [ ! -s "$probe/$name/found" ] || problem "($shell) a new shell still finds $(cat "$probe/$name/found")"
}

ZSH_VERSION_SEEN=$(zsh -fc 'echo $ZSH_VERSION')
for shell in "${shells[@]}"; do
    uninstall=uninstall
    [ "$shell" != fish ] || uninstall='uninstall-fish'
    # The uninstall in a new shell, and straight after the install in the
    # same one; each from an empty HOME, and the first block pasted into
    # a login shell, as a terminal starts the user's own.
    for when in later same; do
        home=$work/$shell-$when
        mkdir "$home"
        # zsh's user has answered its first start's questions as most do:
        # a ~/.zshrc of one comment.
        [ "$shell" != zsh ] || echo "# Created by newuser for $ZSH_VERSION_SEEN" >"$home/.zshrc"
        mkdir -m 700 "$home.runtime"
        [ "$(id -u)" -ne 0 ] || chown -R 65534:65534 "$home" "$home.runtime"
        blocks=(install "$shell")
        [ "$when" = later ] || blocks+=("$uninstall")
        # The folders there before the install, as the shell makes them.
        in_terminal "$home" "$shell-$when-start" "" "$shell" -l
        find "$home" -type d -printf '%P\n' >"$work/$shell-$when.before"
        in_terminal "$home" "$shell-$when-pasted" "$(pasted "$shell" "${blocks[@]}")" "$shell" -l
        pastes_cleanly "$shell-$when-pasted"
        ended_well "$shell-$when-pasted" "${blocks[@]}"
        if [ "$when" = later ]; then
            # Pasted twice, the blocks add no line again.
            startup_files "$home" >"$work/$shell-once"
            in_terminal "$home" "$shell-again" "$(pasted "$shell" "${blocks[@]}")" "$shell" -l
            ended_well "$shell-again" "${blocks[@]}"
            startup_files "$home" | diff "$work/$shell-once" - >"$work/$shell-again.diff" ||
                problem "($shell) pasted again, the blocks change the startup files:"$'\n'"$(cat "$work/$shell-again.diff")"
            finds_everything "$home" "$shell"
            if [ "$shell" = fish ]; then
                # What fish makes of the manual pages at its first start
                # and after an update (fish_update_completions), of this
                # page alone: all of them take minutes.
                (cd "$work/archive" && env -i HOME="$home" PATH=/usr/bin:/bin LANG=C \
                    XDG_RUNTIME_DIR="$home.runtime" "${as_user[@]}" fish -c 'mkdir -p ~/.local/share/fish/generated_completions
                        python3 $__fish_data_dir/tools/create_manpage_completions.py -k \
                        -d ~/.local/share/fish/generated_completions ~/.local/share/man/man1/blankvol.1' \
                    >/dev/null 2>&1) || problem "fish made no completion of the manual page"
                [ -e "$home/.local/share/fish/generated_completions/blankvol.fish" ] ||
                    problem "fish made no completion of the manual page, so the uninstall of it is not shown"
            fi
            in_terminal "$home" "$shell-$when-uninstall" "$(pasted "$shell" "$uninstall")" "$shell" -l
            pastes_cleanly "$shell-$when-uninstall"
            ended_well "$shell-$when-uninstall" "$uninstall"
        fi
        nothing_left "$home" "$shell" "$work/$shell-$when.before"
    done
done

finish "README's blocks, pasted into ${shells[*]}: no error; new login and other shells find blankvol, its page and its completion; the uninstall leaves nothing"
