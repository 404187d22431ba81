# SPDX-License-Identifier: MIT
# fish completion for blankvol. It offers options where blankvol reads an
# option, file names where it reads an image path, and nothing where it
# reads a size: after -s, -fs, --size or any prefix of --size, whatever the
# next word looks like (-- or --force included), and after an option's "=".
#
# fish's own reading of the line cannot say that: told that -s takes an
# argument, it still offers options for a word that starts with "-", and
# takes the word after a size that looks like -s for another size. So no
# entry below declares an argument, and each says by a condition where it
# holds. The one without a condition offers nothing, so an autosuggestion,
# which runs no condition, never suggests a file after -s either.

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

# The word being completed, as typed, with fish's quoting taken away.
function __blankvol_word
    commandline -ct | string unescape
end

# True where blankvol reads an option: not a size's place, options not
# ended, and no "=" typed yet (a long option's "=" starts its argument).
function __blankvol_option_next
    test -z "$(__blankvol_state)"; or return 1
    not string match -q -- '*=*' (__blankvol_word)
end

# True where blankvol reads an image path: not a size's place, and not
# inside an option's "=" before the options have ended.
function __blankvol_path_next
    set -l state (__blankvol_state)
    test "$state" = size; and return 1
    test "$state" = ended; and return 0
    not string match -qr -- '^--[^=]*=' (__blankvol_word)
end

# fish completes only what follows the last "=" or ":" of a word as a file
# name; an image name may hold either (vm=disk.img, vm-2026-12-21T10:00.img),
# so such a word is matched whole and literally against the files.
function __blankvol_split_word
    __blankvol_path_next; and string match -qr -- '[=:]' (__blankvol_word)
end

function __blankvol_plain_word
    __blankvol_path_next; and not string match -qr -- '[=:]' (__blankvol_word)
end

# Every file whose name starts with the word, literally: no fuzzy match,
# never another file's name. A leading ~ or $NAME (a variable that is set)
# is looked up as fish would expand it and stays on the line as typed.
function __blankvol_whole_word_files
    set -l word (__blankvol_word)
    set -l typed_prefix ''
    set -l real_prefix ''
    set -l found (string match -r -- '^\$([A-Za-z_][A-Za-z0-9_]*)(/|$)' $word)
    if string match -qr -- '^~(/|$)' $word
        set typed_prefix '~'
        set real_prefix $HOME
    else if set -q found[2]
        set -q $found[2]; or return 0
        set -l value $$found[2]
        test (count $value) = 1; or return 0
        set typed_prefix \$$found[2]
        set real_prefix $value
    end
    set -l real $real_prefix(string sub -s (math (string length -- $typed_prefix) + 1) -- $word)
    set -l dir (string match -r -- '^.*/' $real; or echo '')
    set -l length (string length -- $real)
    for name in $dir*
        # A newline cannot be offered whole, and fish would take what
        # follows a tab for the description.
        string match -qr '[\n\t]' -- $name; and continue
        test "$(string sub -l $length -- $name)" = "$real"; or continue
        set -l shown $typed_prefix(string sub -s (math (string length -- $real_prefix) + 1) -- $name)
        if test -d $name
            echo $shown/
        else
            echo $shown
        end
    end
end

# fish offers no option after a "--" on the line, even one that is a
# size's number, after which blankvol still reads options: there the
# options are offered as plain words.
function __blankvol_option_after_size_dashes
    __blankvol_option_next; and contains -- -- (commandline -opc)
end

complete -c blankvol -f
complete -c blankvol -n __blankvol_plain_word -F
complete -c blankvol -n __blankvol_split_word -a '(__blankvol_whole_word_files)'
complete -c blankvol -n __blankvol_option_next -s f -l force \
    -d 'force creation of disk images even if they already exist.'
complete -c blankvol -n __blankvol_option_next -l help -d 'display this help and exit'
complete -c blankvol -n __blankvol_option_next -s s -l size \
    -d 'set disk image size in megabytes'
complete -c blankvol -n __blankvol_option_next -l version \
    -d 'display version information and exit'
set -l force_text 'force creation of disk images even if they already exist.'
set -l size_text 'set disk image size in megabytes'
complete -c blankvol -n __blankvol_option_after_size_dashes -a -f -d $force_text
complete -c blankvol -n __blankvol_option_after_size_dashes -a -s -d $size_text
complete -c blankvol -n __blankvol_option_after_size_dashes -a --force -d $force_text
complete -c blankvol -n __blankvol_option_after_size_dashes -a --help -d 'display this help and exit'
complete -c blankvol -n __blankvol_option_after_size_dashes -a --size -d $size_text
complete -c blankvol -n __blankvol_option_after_size_dashes -a --version \
    -d 'display version information and exit'
