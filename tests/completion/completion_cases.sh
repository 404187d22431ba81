# SPDX-License-Identifier: MIT
# The completion cases for bash, zsh and fish: one table, read by
# completion_test.sh, which types each line into the real interactive shell
# and presses Tab. Sourced, not run.
#
# row SHELLS TYPED CHECK EXPECTED...
#   SHELLS    the shells the row holds for ("bash zsh fish", or fewer)
#   TYPED     what is typed before the Tab
#   CHECK     line:   EXPECTED is the whole line after the Tab
#             cat:    the same, and in bash also what `cat` gets there
#             offers: EXPECTED are the candidates offered, each
#                     "NAME<TAB>DESCRIPTION" where the shell shows one
#                     (zsh and fish); bash is checked on names alone
#
# blankvol replaces files with -f, so most rows pin the line after the Tab:
# a completion must never turn what was typed into another file's name.

# The files every row sees, in the directory the shell starts in.
FILES=(disk.img disk-old.img data.bin -odd.img 'space name.img' 'space other.img'
    'vm-2026-12-21T10:00.img' 'vm=disk.img' "x'y.img" xy.img 'a\b.img' ab.img
    'p"q.img' pq.img 'say "hi".img' 'back\slash.img' $'new\nother.img' other.img
    'q:rest.img' $'vm:1\tz.img' 'vm=my disk.img' 'vm=Case.img' 'vm=case.img'
    $'vm=new\nline.img' '--zvm=disk.img' 'g?=t.img' 'gx=t.img' 'g*=t.img'
    'g[x]=t.img' 'g$x=t.img' 'g=t.img' 'g`x`=t.img' '~/g=t.img' 'vm=say "hi".img'
    'vm=back\slash.img' 'vm=a$b.img' 'vm=a`b.img')
# The directory named ~ is the one a completion must not read for ~/.
DIRECTORIES=(dir 'd:ir' '~')
# A name only a size could follow: where bash took "--s=" for a path, it
# would complete it. (zsh and fish offer files for a word that starts with
# "-", so there it would change what --s offers.)
[ "$shell" != bash ] || FILES+=('--s=1.img')
LINKS=('dangling.img' 'nowhere')

FORCE='force creation of disk images even if they already exist.'
HELP='display this help and exit'
SIZE='set disk image size in megabytes'
VERSION='display version information and exit'
T=$'\t'

# Options, with the help text's words where the shell shows them.
row 'bash' 'blankvol --' offers "--force$T$FORCE" "--help$T$HELP" "--size$T$SIZE" \
    "--version$T$VERSION"
row 'zsh fish' 'blankvol --' offers "--force$T$FORCE" "--help$T$HELP" "--size$T$SIZE" \
    "--version$T$VERSION" "--zvm=disk.img$T"
row 'bash' 'blankvol -' offers "-f$T$FORCE" "-s$T$SIZE" "--force$T$FORCE" \
    "--help$T$HELP" "--size$T$SIZE" "--version$T$VERSION"
# zsh and fish offer a file whose name starts with "-" too.
row 'zsh fish' 'blankvol -' offers "-f$T$FORCE" "-s$T$SIZE" "--force$T$FORCE" \
    "--help$T$HELP" "--size$T$SIZE" "--version$T$VERSION" "-odd.img$T" "--zvm=disk.img$T"
row 'bash fish' 'blankvol --s' line 'blankvol --size '
row 'zsh' 'blankvol --s' line 'blankvol --size='
row 'bash zsh fish' 'blankvol --v' line 'blankvol --version '
row 'bash zsh fish' 'blankvol a.img --f' line 'blankvol a.img --force '

# A number comes next: nothing, after every spelling of the size option,
# even for a word that would name a file.
row 'bash zsh fish' 'blankvol -s dis' line 'blankvol -s dis'
row 'bash zsh fish' 'blankvol -fs dis' line 'blankvol -fs dis'
row 'bash zsh fish' 'blankvol -ffs dis' line 'blankvol -ffs dis'
row 'bash zsh fish' 'blankvol --size dis' line 'blankvol --size dis'
row 'bash zsh fish' 'blankvol --s dis' line 'blankvol --s dis'
row 'bash zsh fish' 'blankvol --si dis' line 'blankvol --si dis'
row 'bash zsh fish' 'blankvol --siz dis' line 'blankvol --siz dis'
row 'bash zsh fish' 'blankvol --size=' line 'blankvol --size='
row 'bash zsh fish' 'blankvol --s=' line 'blankvol --s='
row 'bash zsh fish' 'blankvol --si=' line 'blankvol --si='
row 'bash zsh fish' 'blankvol --siz=' line 'blankvol --siz='
row 'bash zsh fish' 'blankvol --size=dis' line 'blankvol --size=dis'
row 'bash zsh fish' 'blankvol --s=dis' line 'blankvol --s=dis'
# Where the number goes, not even an option: whatever the word, blankvol
# takes it for the size.
row 'bash zsh fish' 'blankvol -s --' offers
row 'bash zsh fish' 'blankvol -s --' line 'blankvol -s --'
row 'bash zsh fish' 'blankvol --size --' offers
row 'bash zsh fish' 'blankvol --s --' offers
row 'bash zsh fish' 'blankvol -fs --' offers
row 'bash zsh fish' 'blankvol -s -' offers
row 'bash zsh fish' 'blankvol -s --f' line 'blankvol -s --f'
# The word after the number is an image path, even when the number was
# spelt like an option.
row 'bash zsh fish' 'blankvol -s -s dis' line 'blankvol -s -s disk'
row 'bash zsh fish' 'blankvol -s --size dis' line 'blankvol -s --size disk'
row 'bash zsh fish' 'blankvol -s -fs dis' line 'blankvol -s -fs disk'
# The options without an argument take none after "=".
row 'zsh fish' 'blankvol --force=' line 'blankvol --force='
row 'zsh fish' 'blankvol --fo=' line 'blankvol --fo='
row 'zsh fish' 'blankvol --help=' line 'blankvol --help='
row 'zsh fish' 'blankvol --version=' line 'blankvol --version='
# --help and --version end the run: nothing follows them.
row 'zsh' 'blankvol --help ' offers
row 'zsh' 'blankvol --version ' offers

# A size already attached is complete: a file comes next.
row 'bash zsh fish' 'blankvol -s5 dis' line 'blankvol -s5 disk'
row 'bash zsh fish' 'blankvol -fs5 dis' line 'blankvol -fs5 disk'
row 'bash zsh fish' 'blankvol -s5 -- --f' line 'blankvol -s5 -- --f'
row 'bash zsh fish' 'blankvol --size=5 dat' line 'blankvol --size=5 data.bin '
row 'bash zsh fish' 'blankvol -s 5 dat' line 'blankvol -s 5 data.bin '

# After --, every word is an image path, -s and -- included; a -- that is
# the size's own number ends nothing.
row 'bash zsh fish' 'blankvol -- -s dat' line 'blankvol -- -s data.bin '
row 'bash zsh fish' 'blankvol -- --s dat' line 'blankvol -- --s data.bin '
row 'bash zsh fish' 'blankvol -- -od' line 'blankvol -- -odd.img '
row 'bash zsh fish' 'blankvol -s 1 -- -od' line 'blankvol -s 1 -- -odd.img '
row 'bash zsh fish' 'blankvol -s -- dat' line 'blankvol -s -- data.bin '
row 'bash zsh fish' 'blankvol --size -- dat' line 'blankvol --size -- data.bin '
row 'bash zsh fish' 'blankvol -- -- dat' line 'blankvol -- -- data.bin '
row 'bash zsh fish' 'blankvol -- --zvm=d' line 'blankvol -- --zvm=disk.img '

# File names, quoted once, as for any command.
row 'bash zsh fish' 'blankvol -s 10 space\ n' cat 'blankvol -s 10 space\ name.img '
row 'bash zsh fish' 'blankvol space\ o' cat 'blankvol space\ other.img '
row 'bash zsh' "blankvol 'space n" cat "blankvol 'space name.img' "
row 'bash zsh' 'blankvol "space n' cat 'blankvol "space name.img" '
row 'bash zsh fish' 'blankvol space\ name.img dat' cat 'blankvol space\ name.img data.bin '
row 'bash zsh fish' "blankvol -f -s 1 x\\'y" cat "blankvol -f -s 1 x\\'y.img "
row 'bash fish' 'blankvol -f -s 1 a\\b' cat 'blankvol -f -s 1 a\\b.img '
row 'bash zsh fish' 'blankvol -f -s 1 p\"q' cat 'blankvol -f -s 1 p\"q.img '
row 'bash zsh' 'blankvol "say \"h' cat 'blankvol "say \"hi\".img" '
row 'bash fish' 'blankvol back\\s' cat 'blankvol back\\slash.img '
# zsh's own file completion leaves a typed backslash pair alone, as for cat.
row 'zsh' 'blankvol -f -s 1 a\\b' line 'blankvol -f -s 1 a\\b'
row 'bash fish' 'blankvol dang' cat 'blankvol dangling.img '
# zsh, as for cat, adds no space after a link that points nowhere.
row 'zsh' 'blankvol dang' line 'blankvol dangling.img'
row 'bash zsh fish' 'blankvol dis' cat 'blankvol disk'
row 'bash zsh fish' 'blankvol di' cat 'blankvol di'
# Every name that matches, not only the .img ones.
row 'zsh' 'blankvol da' offers "dangling.img$T" "data.bin$T"
row 'bash zsh fish' 'blankvol $HOME/cwd/ot' cat 'blankvol $HOME/cwd/other.img '
row 'bash' 'blankvol "$HOME/cwd/ot' line 'blankvol "$HOME/cwd/other.img" '
row 'bash' 'blankvol "$PWD/ot' line 'blankvol "$PWD/other.img" '
row 'bash zsh fish' 'blankvol ~/cwd/ot' cat 'blankvol ~/cwd/other.img '
row 'bash zsh fish' 'blankvol $PWD/ot' cat 'blankvol $PWD/other.img '
row 'bash zsh fish' 'blankvol \$H' cat 'blankvol \$H'
# A variable's name completes, as for any command.
row 'bash' 'blankvol $HOM' line 'blankvol $HOME/'
# bash quotes a ":" it inserts, for every command.
row 'bash' 'blankvol vm-2026-12-21T1' cat 'blankvol vm-2026-12-21T10\:00.img '
row 'zsh fish' 'blankvol vm-2026-12-21T1' line 'blankvol vm-2026-12-21T10:00.img '
# A name with a newline may be left alone; never another file's name.
row 'bash' 'blankvol -f -s 1 new' line $'blankvol -f -s 1 \'new\nother.img\' '
row 'zsh' 'blankvol -f -s 1 new' line "blankvol -f -s 1 new\$'\\n'other.img"
row 'fish' 'blankvol -f -s 1 new' line 'blankvol -f -s 1 new\nother.img '

# In double quotes opened after an "=", where bash leaves the name to the
# completion: each of the four characters a backslash quotes there is that
# character.
row 'bash' 'blankvol vm="say \"h' line 'blankvol vm="say \"hi\".img" '
row 'bash' 'blankvol vm="back\\s' line 'blankvol vm="back\\slash.img" '
row 'bash' 'blankvol vm="a\$' line 'blankvol vm="a\$b.img" '
row 'bash' 'blankvol vm="a\`' line 'blankvol vm="a\`b.img" '

# Names with ":" and "=", where bash splits its words.
row 'bash zsh fish' 'blankvol vm-2026-12-21T10:' line 'blankvol vm-2026-12-21T10:00.img '
row 'bash zsh fish' 'blankvol vm=d' line 'blankvol vm=disk.img '
row 'bash zsh' "blankvol 'vm=d" line "blankvol 'vm=disk.img' "
row 'bash zsh fish' 'blankvol q:rest.im' line 'blankvol q:rest.img '
row 'bash zsh fish' 'blankvol vm=zz' line 'blankvol vm=zz'
row 'bash zsh fish' 'blankvol nonexist:a' line 'blankvol nonexist:a'
row 'bash zsh fish' 'blankvol m=d' line 'blankvol m=d'
row 'bash zsh fish' 'blankvol vm=my' line 'blankvol vm=my\ disk.img '
row 'bash zsh fish' 'blankvol vm=my\ di' line 'blankvol vm=my\ disk.img '
row 'bash zsh fish' 'blankvol dir/../vm=d' line 'blankvol dir/../vm=disk.img '
# A directory goes on with its slash, for the name inside it.
row 'bash zsh fish' 'blankvol d:i' line 'blankvol d:ir/'
# A name with a tab: whole, or not at all.
row 'fish' 'blankvol -f -s 1 vm:' line 'blankvol -f -s 1 vm:'
row 'bash' 'blankvol -f -s 1 vm:' line $'blankvol -f -s 1 vm:1\\\tz.img '
row 'zsh' 'blankvol -f -s 1 vm:' line "blankvol -f -s 1 vm:1\$'\\t'z.img"
# ~ and $VAR before a name with ":": zsh and fish complete it, bash leaves
# the word alone (it would complete the text after the ":" as a name).
row 'zsh fish' 'blankvol ~/cwd/vm-2026-12-21T10:' line 'blankvol ~/cwd/vm-2026-12-21T10:00.img '
row 'zsh fish' 'blankvol $HOME/cwd/vm-2026-12-21T10:' line 'blankvol $HOME/cwd/vm-2026-12-21T10:00.img '
row 'bash' 'blankvol ~/cwd/vm-2026-12-21T10:' line 'blankvol ~/cwd/vm-2026-12-21T10:'
row 'bash' 'blankvol $HOME/cwd/vm-2026-12-21T10:' line 'blankvol $HOME/cwd/vm-2026-12-21T10:'
row 'bash zsh fish' 'blankvol $NO_SUCH_VARIABLE/vm=d' line 'blankvol $NO_SUCH_VARIABLE/vm=d'
# A quote after the "=" or ":" is the shell's, not the name's.
row 'bash' "blankvol vm='my d" line "blankvol vm='my disk.img' "
row 'bash' "blankvol q:'re" line "blankvol q:'rest.img' "
# Matched with the case as typed, whatever nocaseglob and nocasematch say.
row 'bash zsh fish' 'blankvol vm=C' line 'blankvol vm=Case.img '
row 'bash zsh fish' 'blankvol vm=c' line 'blankvol vm=case.img '
# A typed * or ? is itself, not a pattern. (zsh and fish expand a typed *
# themselves, on the line, for every command.)
row 'bash zsh fish' 'blankvol vm=d?s' line 'blankvol vm=d?s'
row 'bash' 'blankvol vm=d*' line 'blankvol vm=d*'
# A name with "=" and a newline cannot be put on the line whole there.
row 'bash fish' 'blankvol vm=ne' line 'blankvol vm=ne'
row 'zsh' 'blankvol vm=ne' line "blankvol vm=new\$'\\n'line.img"

# Where the shell would expand what was typed before an "=" or ":" (a glob
# character, $, a backquote, a leading ~), the word is left alone: matched
# literally, the name put on the line would be expanded to another file's.
# (g?=t.img would also be gx=t.img, g$x=t.img g=t.img.)
row 'bash' 'blankvol g?=t' line 'blankvol g?=t'
row 'bash' 'blankvol g*=t' line 'blankvol g*=t'
row 'bash' 'blankvol g[x]=t' line 'blankvol g[x]=t'
row 'bash' 'blankvol g$x=t' line 'blankvol g$x=t'
row 'bash' 'blankvol g`x`=t' line 'blankvol g`x`=t'
row 'bash' 'blankvol ~/g=t' line 'blankvol ~/g=t'
# fish looks a variable up as it would expand it: one value, one name; a
# list of two or of none would not expand to one word, so nothing.
row 'fish' 'blankvol $one_dir/vm=d' line 'blankvol $one_dir/vm=disk.img '
row 'fish' 'blankvol $two_dirs/vm=d' line 'blankvol $two_dirs/vm=d'
row 'fish' 'blankvol $no_value/vm=d' line 'blankvol $no_value/vm=d'
# A -- that is the size's number ends no option: an option still completes.
row 'bash zsh fish' 'blankvol -s -- --f' line 'blankvol -s -- --force '
row 'bash zsh fish' 'blankvol --size -- --v' line 'blankvol --size -- --version '
# zsh offers an option once: given, it is not offered again.
row 'zsh' 'blankvol -f --f' line 'blankvol -f --f'
row 'zsh' 'blankvol --force --f' line 'blankvol --force --f'
row 'zsh' 'blankvol -s 1 --si' line 'blankvol -s 1 --si'
row 'bash' 'blankvol -s -- --' offers "--force$T$FORCE" "--help$T$HELP" "--size$T$SIZE" \
    "--version$T$VERSION"
# zsh and fish offer the files that start with "-" too, and zsh no option
# given already.
row 'fish' 'blankvol -s -- --' offers "--force$T$FORCE" "--help$T$HELP" "--size$T$SIZE" \
    "--version$T$VERSION" "--zvm=disk.img$T"
row 'zsh' 'blankvol -s -- --' offers "--force$T$FORCE" "--help$T$HELP" "--version$T$VERSION" \
    "--zvm=disk.img$T"
# Within an "=" of an option before the options end, a number or nothing
# follows, never a file.
row 'bash' 'blankvol --s=1' line 'blankvol --s=1'
row 'fish' 'blankvol --zvm=d' line 'blankvol --zvm=d'
