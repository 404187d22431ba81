#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Every guard of the three completions has a row of completion_cases.sh
# that fails without it: each guard below is removed or loosened in a copy
# of its script, and completion_test.sh must then fail on that row. Two
# more spoil a script so that only the test's own checks can see it.
# Usage: completion_guards_test.sh BASH_FILE ZSH_FILE FISH_FILE
set -euo pipefail
# shellcheck source=../test_lib.sh
source "$(dirname "$0")/../test_lib.sh"
require_commands python3 python3 -- zsh zsh -- fish fish
# Every row, whatever row a developer picked for completion_test.sh.
unset BLANKVOL_COMPLETION_ROW

here=$(realpath "$(dirname "$0")")
declare -A file=([bash]=$(realpath "$1") [zsh]=$(realpath "$2") [fish]=$(realpath "$3"))
make_work_dir

# Where the check skips a way of running bash (no bash-completion here),
# the rows that need it cannot be shown failing.
judged_here "$here/completion_test.sh" bash "${file[bash]}"

# spoiled NAME SHELL SED MESSAGE: the shell's script changed by SED fails
# the completion test with MESSAGE among its lines.
spoiled() {
    local name=$1 shell=$2 copy
    mkdir "$work/$name"
    cp "${file[$shell]}" "$work/$name/"
    copy=$work/$name/$(basename "${file[$shell]}")
    sed -i -E "$3" "$copy"
    ! cmp -s "${file[$shell]}" "$copy" || { problem "$name: the change does not apply"; return; }
    judged_by "$name" "$4" env TMPDIR="$work/$name" "$here/completion_test.sh" "$shell" "$copy"
}

# bash: in double quotes, each of the characters a backslash quotes.
escapes='s/\[\\"\\\\\\\$\\`\]/'
spoiled bash-escaped-quote bash "$escapes"'[\\\\\\$\\`]/' \
    "'blankvol vm=\"say \\\"h<Tab>' gives 'blankvol vm=\"say \\\"h',"
spoiled bash-escaped-backslash bash "$escapes"'[\\"\\$\\`]/' \
    "'blankvol vm=\"back\\\\s<Tab>' gives 'blankvol vm=\"back\\\\s',"
spoiled bash-escaped-dollar bash "$escapes"'[\\"\\\\\\`]/' \
    "'blankvol vm=\"a\\\$<Tab>' gives 'blankvol vm=\"a\\\$',"
spoiled bash-escaped-backquote bash "$escapes"'[\\"\\\\\\$]/' \
    "'blankvol vm=\"a\\\`<Tab>' gives 'blankvol vm=\"a\\\`',"
# bash: what it must not match literally, before an "=" or ":".
spoiled bash-glob bash 's/elif \[\[ \$c == \[\*\?\[\] \]\]; then/elif false; then/' \
    "'blankvol g?=t<Tab>' gives 'blankvol g?=t.img '"
spoiled bash-dollar bash 's/elif \[\[ \$c == \[\\\$\\`\] \]\]; then/elif false; then/' \
    "'blankvol g\$x=t<Tab>' gives 'blankvol g\$x=t.img '"
spoiled bash-tilde bash "/\[\[ \\\$text != '~'\* \]\] \|\| return 1/d" \
    "'blankvol ~/g=t<Tab>' gives 'blankvol ~/g=t.img '"
# bash and fish: a -- that is the size's number ends no option.
spoiled bash-size-dashes bash 's/if \[\[ -n \$size_next \]\]; then/if [[ -n $size_next \&\& ${words[i]} != -- ]]; then/' \
    "'blankvol -s -- --f<Tab>' gives 'blankvol -s -- --f',"
spoiled fish-size-dashes fish 's/if test \$size_next = 1$/if test $size_next = 1; and test "$word" != --/' \
    "(fish) 'blankvol -s -- --f<Tab>' gives"
spoiled fish-options-after-dashes fish '/^function __blankvol_option_after_size_dashes$/,/^end$/s/contains -- -- /false /' \
    "(fish) 'blankvol -s -- --f<Tab>' gives"
# The "=" forms: any prefix of --size, and any option's "=" in fish.
spoiled bash-size-equals bash 's/_blankvol_is_size_option "\$\{cur%%=\*\}"/[[ $cur == --size=* ]]/' \
    "'blankvol --s=1<Tab>' gives 'blankvol --s=1.img '"
spoiled fish-option-equals fish "s/not string match -qr -- '\^--\[\^=\]\*=' /true; or string match -qr -- '^--[^=]*=' /" \
    "(fish) 'blankvol --zvm=d<Tab>' gives"
# zsh: an option given is not offered again.
spoiled zsh-force-once zsh "s/'\(-f --force\)'/''/" "(zsh) 'blankvol -f --f<Tab>' gives"
spoiled zsh-size-once zsh "s/'\(-s --size\)'/''/" "(zsh) 'blankvol -s 1 --si<Tab>' gives"

# And the test's own checks of what a shell left: the line whole, not a
# prefix of it, the shell's options as they were, and no global variable
# of the completion's left in fish.
spoiled bash-files-after-size bash 's/^    if \[\[ -n \$size_next \]\] \|\|$/    if false \&\&/' \
    "'blankvol -s dis<Tab>' gives 'blankvol -s disk', not 'blankvol -s dis'"
spoiled bash-changes-options bash 's/^    COMPREPLY=\(\)$/&\n    shopt -s nocasematch/' \
    "'blankvol --<Tab>' changes the shell's options"
spoiled fish-leaves-a-global fish 's/^set -l size_text /set size_text /' \
    "(fish) loading the completion leaves global variables: size_text"

# And the test's count of the ways it ran bash: a copy of the test itself
# (in a tree of links to its helpers and to the library) with one way
# dropped must fail saying so.
copy=$work/one-way-dropped/tests
mkdir -p "$copy/completion" "$work/one-way-dropped/tmp"
for helper in "$here"/../*.sh "$here"/../*.py; do
    ln -s "$helper" "$copy/"
done
for helper in "$here"/*; do
    ln -s "$helper" "$copy/completion/"
done
rm "$copy/completion/completion_test.sh"
sed '/^    run_shell "plain bash, set -e" "set -e"$/d' "$here/completion_test.sh" \
    >"$copy/completion/completion_test.sh"
chmod +x "$copy/completion/completion_test.sh"
! cmp -s "$here/completion_test.sh" "$copy/completion/completion_test.sh" ||
    problem "one-way-dropped: the change does not apply"
TMPDIR=$work/one-way-dropped/tmp judged_by one-way-dropped "bash ran 2 ways" \
    "$copy/completion/completion_test.sh" bash "${file[bash]}"

finish "completion guards: each fails its row when removed; a way of running bash dropped fails the count"
