# SPDX-License-Identifier: MIT
# fish completion for blankvol. File names are offered everywhere but after
# -s/--size, whose argument is a number, and after an option's "=".

# blankvol takes any unambiguous prefix of --size (--s, --si) as --size.
function __blankvol_size_comes_next
    set -l words (commandline -opc)
    contains -- -- $words[2..-2]; and return 1
    string match -qr -- '^--s(i(ze?)?)?$' $words[-1]
end

complete -c blankvol -s f -l force -d 'force creation of disk images even if they already exist.'
complete -c blankvol -l help -d 'display this help and exit'
complete -c blankvol -s s -l size -x -d 'set disk image size in megabytes'
complete -c blankvol -l version -d 'display version information and exit'
complete -c blankvol -n __blankvol_size_comes_next -f
complete -c blankvol -n 'string match -qr -- "^--[^=]*=" (commandline -ct)' -f
