#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The manual page formats without a warning, names every option and
# message, and no statement of it goes unchecked: the page is cut into its
# sentences (and its lines of examples and messages), and each is claimed
# either by the test that checks it, which this build must register, or by
# a check here. Here are only what no table can hold: the page's numbers
# against the tool, and its EXAMPLES run as written. A sentence that nothing
# claims fails the test, so a statement added to the page without a test is
# noticed.
# Usage: man_page_check.sh MAN_PAGE TOOL CTEST BUILD_DIR
set -euo pipefail
# shellcheck source=../test_lib.sh
source "$(dirname "$0")/../test_lib.sh"
tests=$(realpath "$(dirname "$0")/..")

page=$1
tool=$(realpath "$2")
ctest=$3
build=$4
require_commands groff-base groff -- qemu-utils qemu-img

make_work_dir
# An installed page may be compressed, as Debian's packaging leaves it.
if [[ $page == *.gz ]]; then
    zcat "$page" >"$work/blankvol.1"
    page=$work/blankvol.1
fi

warnings=$(groff -man -ww -z "$page" 2>&1)
[ -z "$warnings" ] || fail "groff warns:"$'\n'"$warnings"

# One line per paragraph, nothing hyphenated, no overstrike.
text=$(groff -man -Tascii -rLL=2000n -rHY=0 -P-cbou "$page")
# Every option the tool's --help names, every message its source prints
# (each line of a literal it writes that starts with "blankvol: " or "Try
# "), the variable it reads, and the sections and signal the page must have.
src=$tests/../src
mapfile -t options < <("$tool" --help 2>&1 | grep -oE -- '(^|[[:space:]])--?[a-z]+' | tr -d ' \t' | sort -u)
[ ${#options[@]} -ge 4 ] || problem "blankvol --help names ${#options[@]} options: ${options[*]}"
mapfile -t messages < <(sed -nE 's/.*fputs\("(([^"\\]|\\.)*)".*/\1/p' "$src"/*.cpp | sed 's/\\"/"/g' |
    while IFS= read -r literal; do printf '%b\n' "$literal"; done | grep -E '^(blankvol: |Try )' | sort -u)
[ ${#messages[@]} -ge 7 ] || problem "the tool's source gives ${#messages[@]} messages: ${messages[*]}"
mapfile -t variables < <(sed -nE 's/.*getenv\("([A-Z_]+)"\).*/\1/p' "$src"/*.cpp | sort -u)
null_error=$(sed -nE 's/^const char NULL_DEVICE_ERROR\[\] = "([^"]*)";$/\1: /p' "$src/platform_posix.cpp")
for phrase in "${options[@]}" "${messages[@]}" "${variables[@]}" "$null_error" \
    "EXIT STATUS" "DIAGNOSTICS" "NOTES" "EXAMPLES" SIGXFSZ; do
    grep -qF -e "$phrase" <<<"$text" || problem "the manual page does not mention: $phrase"
done

# The statements: from NAME to SEE ALSO, each section's text cut after every
# sentence (groff leaves two spaces there); a heading, a tag, a message or
# a line of an example is a statement of its own. Unit N is
# "${section[N]}: ${unit[N]}".
unit=() section=() claimed=()
current=
while IFS= read -r line; do
    case $line in
    "SEE ALSO") break ;;
    [A-Z]*) current=$line ;;
    "") ;;
    *)
        [ -n "$current" ] || continue
        line=$(sed -E 's/^ +//' <<<"$line")
        while IFS= read -r sentence; do
            [ -n "$sentence" ] || continue
            unit+=("$sentence")
            section+=("$current")
            claimed+=("")
        done < <(sed -E 's/([.!?)])  +/\1\n/g' <<<"$line")
        ;;
    esac
done < <(sed -n '/^NAME$/,$p' <<<"$text")
[ ${#unit[@]} -gt 0 ] || fail "no statement found in the manual page"

# claim ERE: marks every statement that matches as checked (by the code that
# follows); fails the test when none does, since the page no longer says it.
claim() {
    local i found=
    for i in "${!unit[@]}"; do
        if [[ ${unit[i]} =~ $1 ]]; then
            claimed[i]=1
            found=1
        fi
    done
    [ -n "$found" ] || problem "the manual page no longer says: $1"
}

# literal TEXT: an ERE that matches the whole statement TEXT and no other.
literal() {
    echo "^$(sed -E 's/[][\.*^$()+?{}|]/\\&/g' <<<"$1")\$"
}
# stated ERE [GROUPS]: claims the statement and sets REPLY to the groups
# (default \1, several joined by "|") of the first that matches, as sed -E
# replaces them. Not in a subshell, which would lose the claim.
stated() {
    local i
    claim "$1"
    REPLY="(not stated)"
    for i in "${!unit[@]}"; do
        if [[ ${unit[i]} =~ $1 ]]; then
            REPLY=$(sed -E "s#.*$1.*#${2:-\\1}#" <<<"${unit[i]}")
            return 0
        fi
    done
}

# The tests this build registers, one name a line.
registered=$(build_listing "$build" "$ctest" -N | sed -nE 's/^ *Test +#[0-9]+: //p')
[ -n "$registered" ] || fail "$ctest --test-dir $build -N lists no test"

# tested_by ERE TEST...: the statement is checked by each TEST (a CTest
# name, a table's row), which this build must register.
tested_by() {
    local test
    claim "$1"
    shift
    for test in "$@"; do
        grep -qxF -e "$test" <<<"$registered" ||
            problem "the test named for a statement is not registered in $build: $test"
    done
}

# The tables' rows, by their CTest names.
cli=cli.cases/command_line.behaves_as_expected
fault=fault.faults/fault.fails_the_image_and_ends_the_run
partial=fault.partial_images/partial.image_stays_until_forced
sizes=image.sizes/image_size.has_every_byte_and_its_dots

# run ARGS...: the tool's status and standard error, in $status and $err.
run() {
    status=0
    err=$("$tool" "$@" 2>&1 >"$work/stdout") || status=$?
}
# size_of FILE: its size in bytes, or "missing".
size_of() {
    stat -c %s -- "$1" 2>/dev/null || echo missing
}
# zeros FILE BYTES: FILE is a regular file of BYTES zero bytes.
zeros() {
    [ -f "$1" ] && [ "$(size_of "$1")" = "$2" ] && cmp -s -n "$2" "$1" /dev/zero
}
fresh() {
    rm -rf "$work/box"
    mkdir "$work/box"
    cd "$work/box"
}
MIB=1048576

# --- NAME, SYNOPSIS ---

tested_by '^blankvol - make blank, fully allocated raw disk images for QEMU$' \
    qemu.img_reads_our_images "$sizes/mb_100"
tested_by '^blankvol \[-f\|--force\] \[-s megabytes\|--size=megabytes\] image \.\.\.$' \
    "$cli/existing_file_forced_short" "$cli/existing_file_forced_long" "$cli/size_short" \
    "$cli/size_long_equals" "$cli/middle_operand_exists"
tested_by '^blankvol --help$' "$cli/help"
tested_by '^blankvol --version$' "$cli/version"

# --- DESCRIPTION: its numbers against the tool ---

stated 'writes, for every image path on its command line, a file of the requested number of megabytes \(1 megabyte is ([0-9,]+) bytes\) in which every byte is zero\.$'
megabyte=$(tr -d , <<<"$REPLY")
fresh
run -s 3 a.img
[ "$status" = 0 ] && zeros a.img $((3 * megabyte)) ||
    problem "-s 3 a.img ends with $status and makes $(size_of a.img) bytes, not 3 megabytes of zeros"

stated '^Every byte is written out, as ([0-9]+)-byte sectors handed to the system a megabyte at a time, so the image is fully allocated on disk rather than sparse\.$'
sector=$REPLY
tested_by '^Every byte is written out' image.image_counts.one_write_call_per_mib "$sizes/mb_100"
[ $((megabyte % sector)) = 0 ] || problem "a megabyte is not a whole number of $sector-byte sectors"
stated '^There is one dot for sector 0 and one for every ([0-9]+)th sector after it \(every ([0-9,]+) bytes\), each printed just before the megabyte that holds its sector is handed to the system: a dot shows how far the writing has got, not that those bytes were written, so blankvol -f -s 1 /dev/full prints its dot and then the write error\.$' '\1|\2'
IFS="|" read -r interval interval_bytes <<<"$(tr -d , <<<"$REPLY")"
[ "$interval_bytes" = $((interval * sector)) ] || problem "$interval sectors are not $interval_bytes bytes"
fresh
run -f -s 1000 /dev/null
dots=$(head -n 1 <<<"$err" | tr -cd .)
want=$(((1000 * megabyte / sector + interval - 1) / interval))
[ "${#dots}" -eq "$want" ] || problem "1000 MB shows ${#dots} dots, not the $want that $interval sectors of $sector bytes give"
tested_by '^There is one dot' "$sizes/mb_8" "$sizes/mb_271_to_null" "$fault/size_limit_just_below_7_mib" \
    "$fault/size_limit_at_7_mib" "$fault/size_limit_signal_at_7_mib_after_both_dots" \
    "$fault/full_device_is_a_write_error"

tested_by '^The file is a flat raw disk image, with no header or metadata, which QEMU reads as a raw disk\.$' \
    qemu.img_reads_our_images
tested_by '^While it writes, it prints one progress line on standard error: the start line blankvol: Initializing \("zeroing"\) sizeMB image path, with the size as it was typed, then its dots, then a line break and the completion line \(blankvol: Done\.\)\.$' \
    "$sizes/mb_100" "$cli/size_text_14_cut_to_13"
tested_by '^All its output goes to standard error; standard output is never written\.$' \
    "$cli/help" suite.spoiled/check_run_fails.on_a_stand_in_that_spoils_it/writes_to_standard_output
tested_by '^Images are made in the order given, all with the same size\.$' "$cli/one_size_for_all_operands"
tested_by '^A path that already exists \(a file, a directory, or anything else\) is left untouched, with a message, unless -f is given; the run then goes on with the next path\.$' \
    "$cli/middle_operand_exists" "$cli/existing_directory_with_slash_kept_and_run_goes_on" \
    "$cli/existing_fifo_kept_and_run_goes_on"
tested_by '^A symbolic link counts as existing even when it points nowhere or into a loop: without -f, nothing is made through it\.$' \
    "$cli/dangling_link_kept" "$cli/link_loop_kept"
tested_by '^Without a size option the images are empty files\.$' "$cli/no_size_makes_empty_images"

stated '^The largest size accepted is ([0-9]+) megabytes; for a larger fully allocated raw image use (qemu-img create -f raw -o preallocation=full)\.$' '\1|\2'
IFS="|" read -r limit qemu_line <<<"$REPLY"
run -f -s "$limit" /dev/null
[ "$status" -eq 0 ] || problem "the stated limit, $limit MB, is refused"
fresh
run -s $((limit + 1)) over.img
refused=$status
[ "$refused" -ne 0 ] && [ ! -e over.img ] &&
    [ "$err" = "blankvol: Images larger than $limit MB are not currently supported." ] ||
    problem "$((limit + 1)) MB ends with $status and prints: $err"
# The command it gives, as written, with a size small enough to try here.
read -r -a qemu_words <<<"$qemu_line"
"${qemu_words[@]}" -q big.img 1M && zeros big.img $MIB && [ $(($(stat -c '%b * %B' big.img))) -ge $MIB ] ||
    problem "'$qemu_line' does not make a fully allocated raw image"
tested_by '^The largest size accepted' image.image_limit.largest_size_is_written_in_full "$cli/limit_refused_2001"

tested_by '^A run that fails or is interrupted while writing leaves the partly written image under its name, and a later run without -f skips it as existing, with status 0: check the exit status, and make such an image again with -f\.$' \
    "$partial/failed_write_is_skipped_then_forced_whole" "$partial/killed_run_is_skipped_then_forced_whole"

# --- OPTIONS, ENVIRONMENT ---

tested_by '^-f, --force$' "$cli/existing_file_forced_short" "$cli/existing_file_forced_long"
tested_by '^Make every image even if its path already exists: an existing file is cut to zero length and written again, so it can end up shorter than before\.$' \
    "$cli/forced_longer_file_is_cut"
tested_by '^--help Print a summary of the options on standard error and exit\.$' \
    "$cli/help_with_operands_makes_nothing"
tested_by '^-s megabytes, --size=megabytes$' "$cli/size_short" "$cli/size_long_equals"
stated '^Set the image size in megabytes, at most ([0-9]+)\.$'
[ "$REPLY" = "$limit" ] || problem "OPTIONS gives another limit than $limit"
tested_by '^The number is read as by atoi\(3\): leading white space, an optional sign, then decimal digits up to the first other character; text without digits, and any negative number, gives an empty image\.$' \
    "$cli/size_leading_blank" "$cli/size_plus_sign" "$cli/size_trailing_junk" \
    "$cli/size_letters_are_zero" "$cli/size_negative_is_empty"
stated '^Sizes are whole megabytes, digits only: -s ([^ ]+) makes a ([0-9]+) megabyte image and -s ([^ ]+) one of ([0-9]+) megabyte, both with status ([0-9]+)\.$' '\1|\2|\3|\4|\5'
IFS="|" read -r typed made typed2 made2 sizes_status <<<"$REPLY"
for pair in "$typed:$made" "$typed2:$made2"; do
    fresh
    run -s "${pair%:*}" typed.img
    [ "$status" = "$sizes_status" ] && zeros typed.img $((${pair##*:} * megabyte)) ||
        problem "-s ${pair%:*} ends with $status and makes $(size_of typed.img) bytes, not ${pair##*:} megabyte"
done
stated '^The start line shows the size as it was typed \(at most its first ([0-9]+) characters\)\.$'
shown=$REPLY
run -f -s 0000000000000000000001 /dev/null
typed=$(sed -nE 's/^blankvol: Initializing \("zeroing"\) (.*)MB image .*/\1/p' <<<"$err")
[ "$typed" = "$(printf '%0*d' "$shown" 0)" ] || problem "the start line shows '$typed', not the first $shown characters"
tested_by '^If the option is given more than once, the last one counts\.$' "$cli/later_size_wins"
tested_by '^--version$' "$cli/version"
tested_by '^Print the version on standard error and exit\.$' "$cli/version_with_operand_makes_nothing"
tested_by '^There is no short form of --help or --version\.$' "$cli/short_h_is_unknown" "$cli/short_v_is_unknown"
tested_by '^Long options may be shortened to any unambiguous prefix, such as --s 10 or --fo\.$' \
    "$cli/size_prefix_s" "$cli/existing_file_forced_prefix"
tested_by '^Options and image paths may be mixed in any order; every option is acted on, in the order given, before the first image is made\.$' \
    "$cli/one_size_for_all_operands" "$cli/force_after_operand_applies" "$cli/unknown_short_option"
tested_by '^The first option that ends the run decides its outcome, so --version -s 5000 prints the version while -s 5000 --version refuses the size\.$' \
    "$cli/version_before_large_size_wins" "$cli/large_size_before_version_wins"
tested_by '^A lone -- ends the options: every word after it is an image path, even one that starts with a dash\.$' \
    "$cli/double_dash_ends_options"
tested_by '^POSIXLY_CORRECT$' "$cli/posixly_correct_stops_at_first_operand"
tested_by '^When set, the options end at the first image path: every later word, options included, is taken as an image path\.$' \
    "$cli/posixly_correct_stops_at_first_operand"

# --- EXIT STATUS: its numbers against the tool ---

stated '^([0-9]+) +Every image was made or skipped because it already existed, or --help or --version was given\.$'
made_status=$REPLY
run --help
[ "$status" = "$made_status" ] || problem "--help ends with $status, not $made_status"
tested_by '^[0-9]+ +Every image was made' "$cli/existing_file_kept" "$cli/help" "$cli/version"
stated '^([0-9]+) +A command-line error \(an unknown option, a missing size, no image path\), or an image that could not be opened or written\.$'
error_status=$REPLY
fresh
run -q x.img
[ "$status" = "$error_status" ] || problem "-q x.img ends with $status, not $error_status"
tested_by '^[0-9]+ +A command-line error' "$cli/unknown_short_option" "$cli/short_size_needs_argument" \
    "$cli/no_arguments" "$fault/missing_parent_is_an_open_error" "$fault/full_device_is_a_write_error"
tested_by '^The run stops at that image: images made before it stay, later ones are not made\.$' \
    "$fault/missing_parent_is_an_open_error" "$fault/full_device_keeps_earlier_images"
stated '^([0-9]+) +The size is above ([0-9]+) megabytes; no image is made\.$' '\1|\2'
IFS="|" read -r limit_status status_limit <<<"$REPLY"
[ "$status_limit" = "$limit" ] && [ "$limit_status" = "$refused" ] ||
    problem "EXIT STATUS gives $limit_status above $status_limit, where the tool ends with $refused above $limit"
tested_by '^[0-9]+ +The size is above' "$cli/limit_refused_2001"
# A row of the Windows build's own, which this build does not register:
# it must be in that build's source.
claim '^This is the same number on Windows, where a batch file.s if errorlevel 1 sees it\.$'
grep -qF 'TEST(windows_batch, refused_size_is_an_errorlevel)' "$tests/tool/cli_test.cpp" ||
    problem "the Windows build's test of errorlevel 1 is gone from tests/tool/cli_test.cpp"

# --- DIAGNOSTICS ---

tested_by '^blankvol: The disk image already exists!$' "$cli/existing_file_kept"
tested_by '^The path exists and -f was not given; it was left untouched\.$' "$cli/existing_file_kept"
tested_by '^Remove it, pick another path, or use -f\.$' "$cli/existing_file_forced_short"
stated '^blankvol: Images larger than ([0-9]+) MB are not currently supported\.$'
[ "$REPLY" = "$limit" ] || problem "DIAGNOSTICS gives another limit than $limit"
tested_by '^The size is above the limit\.$' "$cli/limit_refused_2001"
tested_by '^Make a smaller image\.$' "$cli/limit_refused_2001"
tested_by '^blankvol: Too few arguments$' "$cli/no_arguments"
tested_by '^Try `blankvol --help. for more information\.$' "$cli/no_arguments"
tested_by '^No image path was given \(the second line has a backquote before the name\)\.$' \
    "$cli/no_arguments" "$cli/double_dash_alone"
tested_by '^Name at least one image path, after the options or after --\.$' "$cli/double_dash_ends_options"
tested_by "^Try 'blankvol --help' for more information\\.\$" "$cli/unknown_short_option"
tested_by '^An option was not understood; the line before it, from the option parser, says which\.$' \
    "$cli/unknown_short_option" "$cli/unknown_long_option"
tested_by '^The option -z is refused with this line alone\.$' "$cli/z_is_refused_without_diagnostic"
tested_by '^blankvol: An error occured writing diskimage$' "$fault/full_device_is_a_write_error"
tested_by '^Writing the image failed, for example because the disk is full or a file-size limit was reached while the signal SIGXFSZ is ignored\.$' \
    "$fault/full_device_is_a_write_error" "$fault/size_limit_mid_image"
tested_by '^The partly written file is left in place; free some space and make it again with -f\.$' \
    "$partial/failed_write_is_skipped_then_forced_whole"
tested_by '^blankvol: /dev/null: message$' "$fault/no_dev_null_for_a_closed_stream_makes_nothing"
tested_by '^A standard input, output or error was closed when blankvol started, and /dev/null could not be opened to take its place; nothing was made \(see NOTES\)\.$' \
    "$fault/no_dev_null_for_a_closed_stream_makes_nothing"
tested_by '^Start it with its standard streams open, or mend /dev/null, which must be the null character device\.$' \
    "$fault/open_streams_do_not_need_dev_null"
tested_by '^blankvol: message$' "$fault/missing_parent_is_an_open_error"
tested_by '^The image could not be opened, for the reason the system gives, such as No such file or directory \(the directory does not exist\), Is a directory or Permission denied\.$' \
    "$fault/missing_parent_is_an_open_error" "$fault/forced_directory_is_an_open_error" \
    "$fault/unwritable_directory_is_an_open_error"

# --- NOTES ---

stated '^A file-size limit \(ulimit -f\) that the image would pass normally ends blankvol by the signal SIGXFSZ, as it does any program: no message, the progress line left unended, and in a shell the status ([0-9]+) \(([0-9]+) \+ ([0-9]+)\)\.$' '\1|\2|\3'
IFS="|" read -r shell_status base number <<<"$REPLY"
[ "$number" = "$(kill -l XFSZ)" ] && [ $((base + number)) -eq "$shell_status" ] ||
    problem "$base + $number is not 128 + SIGXFSZ ($(kill -l XFSZ)), or not $shell_status"
fresh
status=0
bash -c 'ulimit -f 1024 && "$0" -s 3 limited.img 2>/dev/null; exit $?' "$tool" 2>/dev/null || status=$?
[ "$status" -eq "$shell_status" ] || problem "a file-size limit in bash ends with $status, not $shell_status"
tested_by '^A file-size limit \(ulimit -f\)' "$fault/size_limit_signal_kills_after_progress_shown"
stated '^Only where SIGXFSZ is ignored does the write fail instead, with the write-error message and status ([0-9]+)\.$'
[ "$REPLY" = "$error_status" ] || problem "NOTES gives another status for the write error than EXIT STATUS"
tested_by '^Only where SIGXFSZ is ignored' "$fault/size_limit_mid_image"
tested_by '^Either way the partly written image stays\.$' \
    "$partial/failed_write_is_skipped_then_forced_whole" "$partial/killed_run_is_skipped_then_forced_whole"
tested_by '^A standard input, output or error that is closed when blankvol starts is replaced by /dev/null before anything else is done, so that no image can take its place and no message can land in an image; messages to a closed standard error are lost\.$' \
    "$fault/all_standard_streams_closed" "$fault/closed_error_stream_10_mb"
stated '^If /dev/null cannot be opened, blankvol ends with status ([0-9]+) before making anything, with a message that names /dev/null and the system.s reason\.$'
[ "$REPLY" = "$error_status" ] || problem "NOTES gives another status for a missing /dev/null than EXIT STATUS"
tested_by '^If /dev/null cannot be opened' "$fault/no_dev_null_for_a_closed_stream_makes_nothing"
tested_by '^Standard error sent into the path of an image is another matter: with 2>a\.img the shell makes a\.img before blankvol starts, so without -f it is skipped as existing and holds the message, and with -f the image and the messages go into the same file, so it holds message bytes \(and, with 2>>a\.img, is longer than asked\); the status is 0 either way\.$' \
    "$fault/error_stream_into_the_image_path_skips_it" "$fault/forced_error_stream_into_the_image_path_shares_it" \
    "$fault/forced_error_stream_appended_to_the_image_path_lengthens_it"
# Each completion statement whole, so that no word of it changes unseen.
while IFS= read -r statement; do
    tested_by "$(literal "$statement")" completion.bash completion.zsh completion.fish
done <<'STATEMENTS'
The completions for bash, zsh and fish installed with blankvol offer the options, nothing where a size comes next (even when that word is --), and file names elsewhere: after a -- that ends the options, every word is an image path.
With the cursor at the end of the word, they only put on the line an existing file whose name starts with exactly what was typed, quoted once as the shell needs it; ~ and $VAR in a path work as for any other command, and zsh and fish expand a typed * on the line themselves, as they do for any command.
A size comes next after -s, -fs, --size, --size= and any shortening of --size, whatever that word looks like; an image path comes next after a size spelt like an option (-s -s disk.img).
zsh and fish show each option's help text beside it, bash the names only.
In bash, names with : or = (such as vm-2026-12-21T10:00.img) are matched whole and literally, the same under any of the shell's glob settings (noglob, nullglob, failglob, extglob, nocaseglob, nocasematch, dotglob, GLOBIGNORE), which are left as they were; such a word that starts with ~ or holds $ is left alone.
A name with a newline completes in single quotes, but not after a : or =, where it is not offered.
With the cursor in the middle of a word with :, bash completes the part before the cursor after the : and may insert another file's name, as it does for cat.
In fish, words with : or = are matched whole and literally, with no fuzzy match, a leading ~ or $VAR expanded for the match and kept on the line; a name holding a newline or a tab is not offered there, and fish's autosuggestions take nothing from the completion, so none suggests a file where a size goes.
STATEMENTS

# --- EXAMPLES: each run as written ---

# Each blankvol line makes the images of the size, and as many, as the line
# before it says; the script example succeeds, and again once its image
# exists, as the note after it says.
examples=$(sed -n '/^EXAMPLES/,/^SEE ALSO/p' <<<"$text" | sed -E 's/^ +//')
mkdir -p "$work/bin"
ln -s "$tool" "$work/bin/blankvol"
prose=""
count_of() {
    case $1 in
    a | an) echo 1 ;; two) echo 2 ;; three) echo 3 ;; four) echo 4 ;; *) echo "$1" ;;
    esac
}
# exactly LINE: claims the statement that is LINE itself.
exactly() {
    claim "$(literal "$1")"
}

# The progress line shown, as the tool prints it.
stated '^A ([0-9]+) MB image named [^ ]+ shows:$'
size=$REPLY
stated '^A [0-9]+ MB image named ([^ ]+) shows:$'
name=$REPLY
fresh
run -s "$size" "$name"
example=$(grep -A1 -F "Initializing (\"zeroing\") ${size}MB image $name" <<<"$text" | sed -E 's/^ +//')
[ "$status" = 0 ] && [ "$example" = "$err" ] && [ ! -s "$work/stdout" ] ||
    problem "the example is"$'\n'"$example"$'\n'"but the tool ends with $status and prints"$'\n'"$err"
claim "^blankvol: Initializing \\(\"zeroing\"\\) ${size}MB image $name\\.*\$"
claim '^blankvol: Done\.$'

fresh
while IFS= read -r line; do
    case $line in
    "blankvol "*)
        exactly "$prose"
        exactly "$line"
        read -r -a words <<<"$line"
        size=$(sed -nE 's/.*\b([0-9]+) (MB|GB)\b.*/\1 \2/p' <<<"$prose")
        read -r amount unit <<<"$size"
        [ "$unit" = GB ] && amount=$((amount * 1024))
        count=$(count_of "$(sed -nE 's/^[A-Z][a-z]+ (an?|[a-z]+|[0-9]+) .*[0-9]+ (MB|GB).*/\1/p;s/^Replace an existing image .*/1/p' <<<"$prose" | head -n 1)")
        [[ $prose != Replace* ]] || head -c $((3 * MIB)) /dev/zero | tr '\0' '\377' >"${words[-1]}"
        run "${words[@]:1}"
        made_count=0
        for word in "${words[@]:1}"; do
            [[ $word == *.img ]] || continue
            made_count=$((made_count + 1))
            zeros "$word" $((amount * MIB)) ||
                problem "'$line' makes $word $(size_of "$word") bytes, not the $amount MB of zeros that '$prose' says"
        done
        [ "$status" -eq 0 ] && [ "$made_count" = "$count" ] ||
            problem "'$line' ends with $status and names $made_count images, where '$prose' says $count"
        fresh
        ;;
    "qemu-system-"*)
        exactly "$prose"
        tested_by "$(literal "$line")" qemu.guest_reads_our_images_as_disks
        ;;
    "if ! blankvol "*)
        exactly "$prose"
        script=$(sed -n '/^if ! blankvol /,/^fi$/p' <<<"$examples")
        while IFS= read -r script_line; do
            exactly "$script_line"
        done <<<"$script"
        for attempt in first second; do
            status=0
            PATH=$work/bin:$PATH bash -c "$script" >"$work/stdout" 2>&1 || status=$?
            [ "$status" -eq 0 ] || problem "the script example fails on its $attempt run: $(cat "$work/stdout")"
        done
        claim '^Note that an image that already exists is skipped with status 0; test for it first, or use -f, if the script needs a fresh image\.$'
        image=$(sed -nE 's/^if ! blankvol .* ([^ ]+\.img) .*/\1/p' <<<"$script")
        printf 'old' >"$image"
        PATH=$work/bin:$PATH bash -c "${script/blankvol /blankvol -f }" >"$work/stdout" 2>&1 &&
            zeros "$image" $((100 * MIB)) || problem "the script example with -f does not make a fresh image"
        # Its failure branch, where the image cannot be written (a file-size
        # limit of 1 KiB): it says why, and ends with 1.
        fresh
        status=0
        PATH=$work/bin:$PATH bash -c "ulimit -f 1; trap '' XFSZ; $script" >"$work/stdout" 2>&1 || status=$?
        [ "$status" -eq 1 ] || problem "the script example's failure branch ends with $status, not 1: $(cat "$work/stdout")"
        grep -qF 'blankvol: An error occured writing diskimage' "$work/stdout" ||
            problem "the script example's failure branch does not show the tool's message: $(cat "$work/stdout")"
        fresh
        ;;
    *) [ -z "$line" ] || [[ $line == EXAMPLES ]] || prose=$line ;;
    esac
done <<<"$examples"

# Every statement is claimed by a test or a check above.
for i in "${!unit[@]}"; do
    [ -n "${claimed[i]}" ] || problem "no check for what ${section[i]} says: ${unit[i]}"
done

finish "manual page: clean, complete, and each of its ${#unit[@]} statements checked here or by a test this build registers"
