# SPDX-License-Identifier: MIT
# Bash completion for blankvol. Works with or without the bash-completion
# package: where it is loaded its word splitting is used, elsewhere the same
# is done here.
#
# bash splits the line at the characters of COMP_WORDBREAKS, ":" and "="
# among them, and readline replaces only the text after the last of them.
# Image names often hold both (vm-2026-12-21T10:00.img), so the whole
# shell word is matched against the files and each match is offered without
# the part before readline's word.

_blankvol_is_size_option()
{
    # -s, a group of short options ending in s (-fs), or a prefix of --size
    # long enough to be unambiguous (--s).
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
        if ((i == 0)) || [[ $line == [[:space:]]* ]]; then
            line=${line#"${line%%[![:space:]]*}"}
            _blankvol_words+=("")
        fi
        line=${line#"$piece"}
        _blankvol_words[-1]+=$piece
    done
}

# Sets REPLY to TEXT with the shell's quoting taken away: backslashes, single
# and double quotes, and a quote left open at the end.
_blankvol_dequote()
{
    local text=$1 quote= c i
    REPLY=
    for ((i = 0; i < ${#text}; i++)); do
        c=${text:i:1}
        if [[ $quote == "'" ]]; then
            if [[ $c == "'" ]]; then quote=; else REPLY+=$c; fi
        elif [[ $quote == '"' ]]; then
            if [[ $c == '"' ]]; then
                quote=
            elif [[ $c == '\' && ${text:i+1:1} == [\"\\\$\`] ]]; then
                REPLY+=${text:i+1:1}
                ((i++))
            else
                REPLY+=$c
            fi
        elif [[ $c == "'" || $c == '"' ]]; then
            quote=$c
        elif [[ $c == '\' ]]; then
            REPLY+=${text:i+1:1}
            ((i++))
        else
            REPLY+=$c
        fi
    done
}

_blankvol()
{
    # $2 is the text readline replaces: the end of the current word.
    local rl_word=$2 cur prev cword i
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
    prev=${words[cword - 1]}

    # The size is a number: offer nothing, after -s or --size and within
    # --size= (or --s=).
    if _blankvol_is_size_option "$prev" || { [[ $cur == --*=* ]] && _blankvol_is_size_option "${cur%%=*}"; }; then
        return 0
    fi

    local options_ended=
    for ((i = 1; i < cword; i++)); do
        if [[ ${words[i]} == -- ]]; then
            options_ended=1
            break
        fi
    done
    if [[ -z $options_ended && $cur == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W '-f -s --force --help --size --version' -- "$cur")
        return 0
    fi

    # Match the whole word; offer each file without the part that readline
    # keeps (everything before its word, quotes removed).
    local word kept candidate
    _blankvol_dequote "$cur"
    word=$REPLY
    kept=
    if [[ $cur == *"$rl_word" ]]; then
        _blankvol_dequote "${cur%"$rl_word"}"
        kept=$REPLY
    fi
    while IFS= read -r candidate; do
        # compgen gives one name a line, so a name with a newline comes out
        # in pieces; no piece that names no file is offered.
        [[ -e $candidate || -L $candidate || $candidate == '~'* ]] || continue
        [[ $candidate == "$kept"* ]] || continue
        COMPREPLY+=("${candidate:${#kept}}")
    done < <(compgen -f -- "$word")
}

complete -o filenames -F _blankvol blankvol
