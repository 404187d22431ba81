# SPDX-License-Identifier: MIT
# fish completion for blankvol. File names are offered everywhere but after
# -s/--size, whose argument is a number.

complete -c blankvol -s f -l force -d 'force creation of disk images even if they already exist.'
complete -c blankvol -l help -d 'display this help and exit'
complete -c blankvol -s s -l size -x -d 'set disk image size in megabytes'
complete -c blankvol -l version -d 'display version information and exit'
