# SPDX-License-Identifier: MIT
# fish completion for blankvol. File names are offered everywhere but where
# a number comes next: after -s/--size or any prefix of --size, and after an
# option's "=".

# Walks the words before the cursor as blankvol reads them; prints "size"
# when the word being completed is a size option's number, "ended" when the
# options have ended (a -- that is no size's number), and nothing otherwise.
function __blankvol_state
    set -l size_next 0
    set -l ended 0
    for word in (commandline -opc)[2..-1]
        if test $size_next = 1
            set size_next 0
        else if test $ended = 1
            continue
        else if test "$word" = --
            set ended 1
        else if string match -qr -- '^(-f*s|--s(i(ze?)?)?)$' $word
            set size_next 1
        end
    end
    if test $size_next = 1
        echo size
    else if test $ended = 1
        echo ended
    end
end

# True where nothing may be offered: a size comes next, or the word is an
# option with "=" (--size=, --s=, or one that takes no argument).
function __blankvol_nothing
    set -l state (__blankvol_state)
    test "$state" = size; and return 0
    test "$state" = ended; and return 1
    string match -qr -- '^--[^=]*=' (commandline -ct | string unescape)
end

# fish completes only what follows the last "=" or ":" of a word as a file
# name; an image name may hold either (vm=disk.img, vm-2026-12-21T10:00.img),
# so such a word is matched whole and literally against the files.
function __blankvol_split_word
    not __blankvol_nothing; and string match -qr -- '[=:]' (commandline -ct | string unescape)
end

function __blankvol_whole_word_files
    set -l word (commandline -ct | string unescape)
    set -l dir (string match -r -- '^.*/' $word; or echo '')
    set -l length (string length -- $word)
    for name in $dir*
        # A name with a newline cannot be offered whole.
        string match -qr '\n' -- $name; and continue
        test "$(string sub -l $length -- $name)" = "$word"; or continue
        if test -d $name
            echo $name/
        else
            echo $name
        end
    end
end

complete -c blankvol -n __blankvol_nothing -f
complete -c blankvol -n __blankvol_split_word -f -a '(__blankvol_whole_word_files)'
complete -c blankvol -s f -l force \
    -d 'force creation of disk images even if they already exist.'
complete -c blankvol -l help -d 'display this help and exit'
# Without a condition (fish itself knows that -- ends the options), so that
# -x also keeps fish's autosuggestions, which run no condition, from
# suggesting a file after -s and --size.
complete -c blankvol -s s -l size -x \
    -d 'set disk image size in megabytes'
complete -c blankvol -l version \
    -d 'display version information and exit'
