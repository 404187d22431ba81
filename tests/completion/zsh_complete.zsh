# SPDX-License-Identifier: MIT
# Completes command lines in a real interactive zsh, driven through a
# pseudo-terminal by pty_type.py, with the completion system loaded from a
# directory of completion functions. Writes, for the N-th line, OUT/line-N
# (the line after the tab) and OUT/offered-N (one "candidate<TAB>description"
# line per match).
# Usage: zsh -f zsh_complete.zsh FUNCTION_DIR OUT LINE...
functions_dir=$1 work=$2
shift 2

# The interactive shell records what the completion system adds by
# wrapping compadd: calls that only ask (-O, -A, -D) pass straight through.
# Each line is typed with a tab and then ^Xq, whose widget clears the line
# and ends the case, so every case runs in one line editor and no command
# runs between them.
# compinit -D writes no dump file (a -d after it would, even to /dev/null,
# which zsh then replaces with a regular file).
cat >| $work/setup.zsh <<SETUP
PS1= RPS1=
fpath=(${(q)functions_dir} \$fpath)
autoload -Uz compinit && compinit -u -D
unsetopt autolist listambiguous beep
zstyle ':completion:*' list-grouped false
integer case_number=1
blankvol-case-done() {
    print -rn -- "\$BUFFER" >| ${(q)work}/line-\$case_number
    BUFFER=
    (( case_number++ ))
}
zle -N blankvol-case-done
bindkey '^Xq' blankvol-case-done
compadd() {
    if (( \${@[(I)-[OAD]]} )); then
        builtin compadd "\$@"
        return
    fi
    # Display strings (-d) read "--size  -- description", for every
    # candidate, not only those that match.
    local -a hits shown
    local -A description
    local at=\${@[(i)-d]} entry hit
    (( at < \$# )) && shown=("\${(@P)@[at + 1]}")
    for entry in \$shown; do
        [[ \$entry == *' -- '* ]] && description[\${entry%% *}]=\${entry#* -- }
    done
    builtin compadd -A hits "\$@"
    for hit in \$hits; do
        print -r -- "\$hit"\$'\t'"\$description[\$hit]" >>| ${(q)work}/offered-\$case_number
    done
    builtin compadd "\$@"
}
SETUP

integer n=0
local -a keys=("source ${(q)work}/setup.zsh"$'\n')
for line in "$@"; do
    (( n++ ))
    : >| $work/offered-$n
    keys+=("$line"$'\t\x18q')
done
python3 ${0:A:h}/../pty_type.py $work/line-$n $keys -- zsh -f -i
