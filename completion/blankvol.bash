# SPDX-License-Identifier: MIT
# Bash completion for blankvol. Needs nothing beyond bash itself, so it
# works with or without the bash-completion package.

_blankvol_is_size_option()
{
    # -s, a group of short options ending in s (-fs), or a prefix of --size
    # long enough to be unambiguous (--s).
    [[ $1 =~ ^-f*s$ ]] || [[ ${#1} -ge 3 && --size == "$1"* ]]
}

_blankvol()
{
    local cur=${COMP_WORDS[COMP_CWORD]}
    local prev=${COMP_WORDS[COMP_CWORD - 1]}
    COMPREPLY=()

    # The size is a number: offer nothing. "--size=" reaches here split at
    # the "=", as "--size" "=" "".
    if _blankvol_is_size_option "$prev"; then
        return 0
    fi
    if [[ $prev == = ]] && _blankvol_is_size_option "${COMP_WORDS[COMP_CWORD - 2]}"; then
        return 0
    fi

    local i options_ended=
    for ((i = 1; i < COMP_CWORD; i++)); do
        if [[ ${COMP_WORDS[i]} == -- ]]; then
            options_ended=1
            break
        fi
    done

    if [[ -z $options_ended && $cur == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W '-f -s --force --help --size --version' -- "$cur")
        return 0
    fi
    mapfile -t COMPREPLY < <(compgen -f -- "$cur")
}

complete -o filenames -F _blankvol blankvol
