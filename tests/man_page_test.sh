#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The manual page formats without a warning, names every option, the
# environment variable and every message, and what it states holds for the
# tool: every number and exit status it gives (the example output line for
# line, the size limit, the megabyte, the dot interval, how much of the size
# text is shown, the statuses in EXIT STATUS and NOTES), the examples in
# EXAMPLES run as written, and the rules it states, one run each.
# Usage: man_page_test.sh MAN_PAGE TOOL
set -euo pipefail
source "$(dirname "$0")/test_lib.sh"

page=$1
tool=$(realpath "$2")
require_commands groff-base groff

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# An installed page may be compressed, as Debian's packaging leaves it.
if [[ $page == *.gz ]]; then
    zcat "$page" >"$work/blankvol.1"
    page=$work/blankvol.1
fi

warnings=$(groff -man -ww -z "$page" 2>&1)
[ -z "$warnings" ] || fail "groff warns:"$'\n'"$warnings"

# One line per paragraph, nothing hyphenated, no overstrike.
text=$(groff -man -Tascii -rLL=2000n -rHY=0 -P-cbou "$page")
for phrase in -f --force --help -s --size --version POSIXLY_CORRECT \
    "EXIT STATUS" "DIAGNOSTICS" "NOTES" "replaced by /dev/null" "EXAMPLES" "format=raw" \
    "blankvol: Done." SIGXFSZ "preallocation=full" "blankvol: The disk image already exists!" \
    "blankvol: Images larger than 2000 MB are not currently supported." \
    "blankvol: Too few arguments" "Try \`blankvol --help' for more information." \
    "Try 'blankvol --help' for more information." \
    "blankvol: An error occured writing diskimage" "blankvol: /dev/null: "; do
    grep -qF -e "$phrase" <<<"$text" || problem "the manual page does not mention: $phrase"
done

# stated PATTERN [GROUPS]: the groups (default \1) of the first line that
# matches (sed -E).
stated() {
    local value
    value=$(sed -nE "s#.*$1.*#${2:-\\1}#p" <<<"$text" | head -n 1)
    [ -n "$value" ] || fail "the manual page no longer says: $1"
    echo "$value"
}

cd "$work"

# run ARGS...: the tool's status and standard error, in $status and $err;
# it must write nothing to standard output, as the page says.
stated '(All its output goes to standard error; standard output is never written)' >/dev/null
run() {
    status=0
    err=$("$tool" "$@" 2>&1 >"$work/stdout") || status=$?
    [ ! -s "$work/stdout" ] || problem "blankvol $* wrote to standard output"
}

# size_of FILE: its size in bytes, or "missing".
size_of() {
    stat -c %s -- "$1" 2>/dev/null || echo missing
}
MIB=1048576

# The example output, line for line.
size=$(stated 'A ([0-9]+) MB image named [^ ]+ shows:')
name=$(stated 'A [0-9]+ MB image named ([^ ]+) shows:')
run -s "$size" "$name"
example=$(grep -A1 -F "Initializing (\"zeroing\") ${size}MB image $name" <<<"$text" |
    sed -E 's/^ +//')
[ "$example" = "$err" ] || problem "the example is"$'\n'"$example"$'\n'"but the tool prints"$'\n'"$err"

# The size limit: the largest accepted, and the first refused.
limit=$(stated 'The largest size accepted is ([0-9]+) megabytes')
run -f -s "$limit" /dev/null
[ "$status" -eq 0 ] || problem "the stated limit, $limit MB, is refused"
stated 'above [0-9]+ megabytes; (no image is made)' >/dev/null
run -s $((limit + 1)) over.img
refused=$status
[ "$refused" -ne 0 ] && [ ! -e over.img ] || problem "$((limit + 1)) MB is accepted"

# Each exit status against a run that gives it.
section=$(sed -n '/^EXIT STATUS/,/^DIAGNOSTICS/p' <<<"$text")
status_for() {
    sed -nE "s/^ +([0-9]+) +.*$1.*/\\1/p" <<<"$section" | head -n 1
}
run --help
[ "$(status_for 'help')" = "$status" ] || problem "--help ends with $status, not $(status_for help)"
run
[ "$(status_for 'command-line error')" = "$status" ] ||
    problem "no image path ends with $status, not $(status_for 'command-line error')"
[ "$(status_for "above $limit megabytes")" = "$refused" ] ||
    problem "a size above the limit ends with $refused, not $(status_for "above $limit megabytes")"
: >existing.img
run -s 1 existing.img
[ "$(status_for 'already existed')" = "$status" ] ||
    problem "an existing image ends with $status, not $(status_for 'already existed')"
run -s 1 missing/new.img
[ "$(status_for 'could not be opened')" = "$status" ] ||
    problem "an image that cannot be opened ends with $status, not $(status_for 'could not be opened')"

# The limit where OPTIONS states it too.
[ "$(stated 'Set the image size in megabytes, at most ([0-9]+)\.')" = "$limit" ] ||
    problem "OPTIONS gives another limit than $limit"

# What a megabyte is, and what sizes that are not digits make.
megabyte=$(stated '\(1 megabyte is ([0-9,]+) bytes\)' | tr -d ,)
run -s 1 one.img
[ "$(size_of one.img)" = "$megabyte" ] || problem "-s 1 makes $(size_of one.img) bytes, not $megabyte"
read -r typed made <<<"$(stated ' -s ([^ ]+) makes a ([0-9]+) megabyte image' '\1 \2')"
run -s "$typed" typed.img
[ "$status" -eq 0 ] && [ "$(size_of typed.img)" = $((made * MIB)) ] ||
    problem "-s $typed ends with $status and makes $(size_of typed.img) bytes, not $made MB"
read -r typed made <<<"$(stated ' and -s ([^ ]+) one of ([0-9]+) megabyte' '\1 \2')"
run -s "$typed" typed2.img
[ "$status" -eq 0 ] && [ "$(size_of typed2.img)" = $((made * MIB)) ] ||
    problem "-s $typed ends with $status and makes $(size_of typed2.img) bytes, not $made MB"
[ "$(stated 'one of [0-9]+ megabyte, both with status ([0-9]+)')" = 0 ] ||
    problem "the page gives another status than 0 for those sizes"
which=$(stated 'If the option is given more than once, the ([a-z]+) one counts')
run -s 2 -s 1 twice.img
case $which in
last) [ "$(size_of twice.img)" = $MIB ] ;;
first) [ "$(size_of twice.img)" = $((2 * MIB)) ] ;;
*) false ;;
esac || problem "-s 2 -s 1 makes $(size_of twice.img) bytes, which is not what the $which one sets"
run empty.img
[ "$(stated 'Without a size option the images are ([a-z]+) files')" = empty ] &&
    [ "$(size_of empty.img)" = 0 ] || problem "no size option makes $(size_of empty.img) bytes"

# Which of two options that end the run wins.
read -r -a first <<<"$(stated 'so (--version -s [0-9]+) prints the version')"
run "${first[@]}"
[ "$status" -eq 0 ] && [ "$err" = "blankvol version 1.0" ] ||
    problem "${first[*]} ends with $status and prints: $err"
read -r -a second <<<"$(stated 'while (-s [0-9]+ --version) refuses the size')"
run "${second[@]}"
[ "$status" -eq "$refused" ] && [[ $err == *"not currently supported."* ]] ||
    problem "${second[*]} ends with $status and prints: $err"

# POSIXLY_CORRECT: the words after the first image path are image paths.
stated '(When set, the options end at the first image path: every later word, options included, is taken as an image path)' >/dev/null
status=0
err=$(POSIXLY_CORRECT=1 "$tool" -s 1 posix.img -f 2>&1 >"$work/stdout") || status=$?
[ "$status" -eq 0 ] && [ "$(size_of posix.img)" = $MIB ] && [ "$(size_of -f)" = $MIB ] ||
    problem "under POSIXLY_CORRECT, -s 1 posix.img -f ends with $status and makes posix.img $(size_of posix.img), -f $(size_of -f)"

# A dangling symbolic link counts as existing: nothing is made through it.
stated '(A symbolic link counts as existing even when it points nowhere)' >/dev/null
ln -s nowhere.img link.img
run -s 1 link.img
[ "$status" = "$(status_for 'already existed')" ] && [ ! -e nowhere.img ] &&
    [ "$err" = "blankvol: The disk image already exists!" ] ||
    problem "a dangling link ends with $status, makes $(size_of nowhere.img) bytes through it and prints: $err"

# A file-size limit in a shell: the status the notes give, 128 + SIGXFSZ.
read -r shell_status base number <<<"$(stated 'in a shell the status ([0-9]+) \(([0-9]+) \+ ([0-9]+)\)' '\1 \2 \3')"
[ "$number" = "$(kill -l XFSZ)" ] && [ $((base + number)) -eq "$shell_status" ] ||
    problem "$base + $number is not 128 + SIGXFSZ ($(kill -l XFSZ)), or not $shell_status"
status=0
bash -c 'ulimit -f 1 && "$0" -s 1 limited.img; exit $?' "$tool" 2>/dev/null || status=$?
[ "$status" -eq "$shell_status" ] || problem "a file-size limit in bash ends with $status, not $shell_status"
rm -f ./*.img ./-f

# The dot interval, in sectors and in bytes, against the dots of many sizes.
interval=$(stated 'one for every ([0-9]+)th sector after it')
bytes=$(stated 'one for every [0-9]+th sector after it \(every ([0-9,]+) bytes\)' | tr -d ,)
[ "$bytes" -eq $((interval * 512)) ] || problem "$interval sectors are not $bytes bytes"
for megabytes in 1 7 8 14 15 100 271 520 1000; do
    run -f -s "$megabytes" /dev/null
    dots=$(head -n 1 <<<"$err" | tr -cd .)
    want=$(((megabytes * 2048 + interval - 1) / interval))
    [ "${#dots}" -eq "$want" ] ||
        problem "$megabytes MB shows ${#dots} dots, not the $want that $interval sectors give"
done

# A dot is printed before its megabyte is written, so a full device shows it.
read -r -a full_line <<<"$(stated 'so (blankvol -f -s 1 /dev/full) prints its dot and then the write error')"
if [ "$(stat -L -c '%F %t:%T' /dev/full 2>/dev/null)" = "character special file 1:7" ]; then
    run "${full_line[@]:1}"
    [ "$status" -eq 1 ] && [ "$err" = 'blankvol: Initializing ("zeroing") 1MB image /dev/full.blankvol: An error occured writing diskimage' ] ||
        problem "${full_line[*]} ends with $status and prints: $err"
fi

# How much of the size text the start line shows.
shown=$(stated 'at most its first ([0-9]+) characters')
run -f -s 0000000000000000000001 /dev/null
typed=$(sed -nE 's/^blankvol: Initializing \("zeroing"\) (.*)MB image .*/\1/p' <<<"$err")
[ "${#typed}" -eq "$shown" ] || problem "the start line shows ${#typed} characters, not $shown"

# Every example in EXAMPLES, run as written: each blankvol line makes the
# images of the size, and as many, as the line before it says; the script
# example succeeds, and again once its image exists, as the note after it
# says.
examples=$(sed -n '/^EXAMPLES/,/^SEE ALSO/p' <<<"$text" | sed -E 's/^ +//')
mkdir -p "$work/bin"
ln -s "$tool" "$work/bin/blankvol"
prose=""
count_of() {
    case $1 in
    a | an) echo 1 ;; two) echo 2 ;; three) echo 3 ;; four) echo 4 ;; *) echo "$1" ;;
    esac
}
while IFS= read -r line; do
    case $line in
    "blankvol "*)
        read -r -a words <<<"$line"
        size=$(sed -nE 's/.*\b([0-9]+) (MB|GB)\b.*/\1 \2/p' <<<"$prose")
        read -r amount unit <<<"$size"
        [ "$unit" = GB ] && amount=$((amount * 1024))
        count=$(count_of "$(sed -nE 's/^[A-Z][a-z]+ (an?|[a-z]+|[0-9]+) .*[0-9]+ (MB|GB).*/\1/p;s/^Replace an existing image .*/1/p' <<<"$prose" | head -n 1)")
        run "${words[@]:1}"
        images=("${words[@]:1}")
        made_count=0
        for word in "${images[@]}"; do
            [[ $word == *.img ]] || continue
            made_count=$((made_count + 1))
            [ "$(size_of "$word")" = $((amount * MIB)) ] ||
                problem "'$line' makes $word $(size_of "$word") bytes, not the $amount MB that '$prose' says"
        done
        [ "$status" -eq 0 ] && [ "$made_count" = "$count" ] ||
            problem "'$line' ends with $status and names $made_count images, where '$prose' says $count"
        [[ $prose == Replace* ]] && rm -f ./*.img
        ;;
    "if ! blankvol "*)
        script=$(sed -n '/^if ! blankvol /,/^fi$/p' <<<"$examples")
        for attempt in first second; do
            status=0
            PATH=$work/bin:$PATH bash -c "$script" >"$work/stdout" 2>&1 || status=$?
            [ "$status" -eq 0 ] || problem "the script example fails on its $attempt run: $(cat "$work/stdout")"
        done
        grep -qF 'an image that already exists is skipped with status 0' <<<"$examples" ||
            problem "EXAMPLES no longer notes that an existing image is skipped with status 0"
        ;;
    "" | " "*) ;;
    *) prose=$line ;;
    esac
done <<<"$examples"

[ "$failures" -eq 0 ] || exit 1
echo "manual page: clean, complete, and true of the tool"
