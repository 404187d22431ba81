# SPDX-License-Identifier: MIT
# Completes command lines in a real interactive zsh, driven through a
# pseudo-terminal (zsh/zpty), with the completion system loaded from a
# directory of completion functions. Prints, for each line, one
# "candidate<TAB>description" line per match, then a line "--".
# Usage: zsh -f zsh_complete.zsh FUNCTION_DIR LINE...
zmodload zsh/zpty || exit 2
functions_dir=$1
shift
work=$(mktemp -d) || exit 2

# The interactive shell records what the completion system adds by
# wrapping compadd: calls that only ask (-O, -A, -D) pass straight through.
# compinit -D writes no dump file (a -d after it would, even to /dev/null,
# which zsh then replaces with a regular file).
cat >| $work/setup.zsh <<SETUP
PS1= RPS1=
fpath=(${(q)functions_dir} \$fpath)
autoload -Uz compinit && compinit -u -D
unsetopt autolist listambiguous beep
zstyle ':completion:*' list-grouped false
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
        print -r -- "\$hit"\$'\t'"\$description[\$hit]" >>| \$COMPLETION_OUT
    done
    builtin compadd "\$@"
}
print >| ${(q)work}/ready
SETUP

wait_for() {
    local tries=200
    while [[ ! -e $1 ]] && (( tries-- > 0 )); do sleep 0.05; done
    [[ -e $1 ]] || { print -u2 "zsh did not answer"; exit 2 }
}

zpty shell zsh -f -i
# Set only now: the shell forked for zpty would run it when it ends.
trap 'rm -rf -- $work' EXIT
zpty -w shell "source ${(q)work}/setup.zsh"
wait_for $work/ready
integer n=0
for line in "$@"; do
    (( n++ ))
    : >| $work/matches-$n
    zpty -w shell "COMPLETION_OUT=${(q)work}/matches-$n"
    # The line and a tab, then ^U to clear what the completion inserted.
    zpty -w -n shell "$line"$'\t'
    zpty -w shell $'\x15'"print >| ${(q)work}/done-$n"
    wait_for $work/done-$n
done
zpty -d shell
for ((i = 1; i <= n; i++)); do
    cat $work/matches-$i
    print -- --
done
