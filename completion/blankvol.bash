# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# Bash completion for blankvol. Works with or without the bash-completion
# package.
#
# blankvol replaces files with -f, so a completion must never turn what was
# typed into the name of another file. File names are left to bash's own
# completion, as for any command, which quotes them once and expands ~ and
# $VAR as it does everywhere. The one exception is a word that bash split at
# a character of COMP_WORDBREAKS, ":" and "=" among them (image names hold
# both: vm-2026-12-21T10:00.img): bash would complete only the text after
# it, so the whole word is matched here, literally, against the files.
#
# Nothing in here may fail outside a condition: a shell under set -e would
# end at the first failing command.

# True when $1 is a size option whose number is the next word: -s, a group
# of short options ending in s (-fs), or --size or a prefix of it long
# enough to be unambiguous (--s).
_blankvol_is_size_option()
{
    [[ $1 =~ ^-f*s$ ]] || [[ ${#1} -ge 3 && --size == "$1"* ]]
}

# Sets _blankvol_words to the shell words of the line up to the cursor, the
# pieces bash split at COMP_WORDBREAKS joined again.
_blankvol_split_words()
{
    local line=${COMP_LINE:0:COMP_POINT} i piece
    _blankvol_words=()
    for ((i = 0; i <= COMP_CWORD; i++)); do
        piece=${COMP_WORDS[i]}
        if [[ $i == 0 || $line == [[:space:]]* ]]; then
            line=${line#"${line%%[![:space:]]*}"}
            _blankvol_words+=("")
        fi
        line=${line#"$piece"}
        _blankvol_words[-1]+=$piece
    done
}

# Sets REPLY to $1 with the shell's quoting taken away, and returns false
# when the text holds anything the shell would expand ($, `, a leading ~, a
# glob character), which only bash itself may do.
_blankvol_dequote()
{
    local text=$1 quote='' c i=0
    REPLY=
    [[ $text != '~'* ]] || return 1
    while [[ $i -lt ${#text} ]]; do
        c=${text:i:1}
        i=$((i + 1))
        if [[ $quote == "'" ]]; then
            if [[ $c == "'" ]]; then quote=; else REPLY+=$c; fi
        elif [[ $c == [\$\`] ]]; then
            return 1
        elif [[ $quote == '"' ]]; then
            if [[ $c == '"' ]]; then
                quote=
            elif [[ $c == '\' && ${text:i:1} == [\"\\\$\`] ]]; then
                REPLY+=${text:i:1}
                i=$((i + 1))
            else
                REPLY+=$c
            fi
        elif [[ $c == "'" || $c == '"' ]]; then
            quote=$c
        elif [[ $c == '\' ]]; then
            REPLY+=${text:i:1}
            i=$((i + 1))
        elif [[ $c == [*?[] ]]; then
            return 1
        else
            REPLY+=$c
        fi
    done
}

_blankvol()
{
    # $2 is the text readline replaces: the end of the current word.
    local rl_word=$2 cur cword i size_next='' options_ended=''
    local -a words
    COMPREPLY=()
    if declare -F _get_comp_words_by_ref >/dev/null; then
        _get_comp_words_by_ref -n =: -w words -i cword
    else
        local -a _blankvol_words
        _blankvol_split_words
        words=("${_blankvol_words[@]}")
        cword=$((${#words[@]} - 1))
    fi
    cur=${words[cword]}

    # Walk the words before this one as blankvol reads them: a size
    # option's number is the next word whatever it is (even --), and after
    # a -- that is not a number every word is an image path.
    for ((i = 1; i < cword; i++)); do
        if [[ -n $size_next ]]; then
            size_next=
        elif [[ -z $options_ended && ${words[i]} == -- ]]; then
            options_ended=1
        elif [[ -z $options_ended ]] && _blankvol_is_size_option "${words[i]}"; then
            size_next=1
        fi
    done

    # A number comes next: offer nothing, after a size option and within
    # --size= (or --s=).
    if [[ -n $size_next ]] ||
        { [[ -z $options_ended && $cur == --*=* ]] && _blankvol_is_size_option "${cur%%=*}"; }; then
        return 0
    fi

    if [[ -z $options_ended && $cur == -* && $cur != *=* ]]; then
        mapfile -t COMPREPLY < <(compgen -W '-f -s --force --help --size --version' -- "$cur")
        return 0
    fi

    # What bash split off the front of readline's word, as typed.
    local kept=${cur%"$rl_word"}
    [[ $cur == *"$rl_word" ]] || kept=
    if [[ $kept == '' || $kept == [\'\"] ]]; then
        # The word is readline's whole: bash's own file-name completion.
        compopt -o default -o bashdefault 2>/dev/null || true
        return 0
    fi
    local word name
    _blankvol_dequote "$cur" || return 0
    word=$REPLY
    _blankvol_dequote "$kept" || return 0
    kept=$REPLY
    # A literal prefix: the quoted part of a pattern matches itself. The
    # same match whatever the user's options (noglob would leave the
    # pattern itself, nocasematch would take another case), put back after.
    local -a names=()
    # GLOBIGNORE hides names; setting or unsetting it also sets dotglob,
    # so it goes back before the options do.
    local globs ignore=${GLOBIGNORE-} ignore_set=${GLOBIGNORE+set}
    globs=$(shopt -p nullglob failglob nocaseglob nocasematch dotglob; shopt -po noglob) || true
    unset GLOBIGNORE
    shopt -s nullglob
    shopt -u failglob nocaseglob nocasematch dotglob
    set +o noglob
    names=("$word"*)
    for name in "${names[@]}"; do
        # A name with a newline cannot be offered whole; none other than
        # a name that starts with the word is ever offered.
        [[ $name != *$'\n'* && $name == "$word"* && $name == "$kept"* ]] || continue
        # bash would judge the piece after the split, not the name, for the
        # slash a directory goes on with.
        if [[ -d $name ]]; then
            COMPREPLY+=("${name:${#kept}}/")
            compopt -o nospace 2>/dev/null || true
        else
            COMPREPLY+=("${name:${#kept}}")
        fi
    done
    [[ -z $ignore_set ]] || GLOBIGNORE=$ignore
    eval "$globs"
    return 0
}

complete -o filenames -F _blankvol blankvol
