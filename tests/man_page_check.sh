#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The manual page formats without a warning, names every option and
# message, and every statement it makes, in every section, is checked by
# running the tool: the page is cut into its sentences (and its lines of
# examples and messages), each check claims the sentences it verifies and
# takes its numbers and commands from them, and a sentence that no check
# claims fails the test, so a statement added to the page without a check
# is noticed. The completions' sentences are claimed for the completion
# tests, the guest example for the guest test and the Windows status for
# the Windows rows, which check them.
# Usage: man_page_check.sh MAN_PAGE TOOL
set -euo pipefail
source "$(dirname "$0")/test_lib.sh"

page=$1
tool=$(realpath "$2")
require_commands groff-base groff -- strace strace -- qemu-utils qemu-img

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
for phrase in -f --force --help -s --size --version POSIXLY_CORRECT \
    "EXIT STATUS" "DIAGNOSTICS" "NOTES" "EXAMPLES" "blankvol: Done." SIGXFSZ \
    "blankvol: The disk image already exists!" \
    "blankvol: Images larger than 2000 MB are not currently supported." \
    "blankvol: Too few arguments" "Try \`blankvol --help' for more information." \
    "Try 'blankvol --help' for more information." \
    "blankvol: An error occured writing diskimage" "blankvol: /dev/null: "; do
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

# elsewhere ERE TEST: a statement about something other than the tool
# itself, which TEST checks.
elsewhere() {
    claim "$1"
    echo "checked by $2: $1" >>"$work/elsewhere"
}

cd "$work"

# run ARGS...: the tool's status and standard error, in $status and $err;
# it must write nothing to standard output, as the page says.
claim '^All its output goes to standard error; standard output is never written\.$'
run() {
    status=0
    err=$("$tool" "$@" 2>&1 >"$work/stdout") || status=$?
    [ ! -s "$work/stdout" ] || problem "blankvol $* wrote to standard output"
}

# size_of FILE: its size in bytes, or "missing".
size_of() {
    stat -c %s -- "$1" 2>/dev/null || echo missing
}
# zeros FILE BYTES: FILE is a regular file of BYTES zero bytes.
zeros() {
    [ -f "$1" ] && [ "$(size_of "$1")" = "$2" ] && cmp -s -n "$2" "$1" /dev/zero
}
# traced ARGS...: strace ARGS; a sanitizer build's LeakSanitizer cannot run
# under a tracer.
traced() {
    ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 strace "$@"
}
# full_device: /dev/full is the device that fails every write.
full_device() {
    [ "$(stat -L -c '%F %t:%T' /dev/full 2>/dev/null)" = "character special file 1:7" ]
}
fresh() {
    rm -rf "$work/box"
    mkdir "$work/box"
    cd "$work/box"
}
MIB=1048576
start_line='blankvol: Initializing ("zeroing") '

# --- The forms of the command line (SYNOPSIS) ---

claim '^blankvol \[-f\|--force\] \[-s megabytes\|--size=megabytes\] image \.\.\.$'
fresh
run -f -s 1 a.img
short=$status
run --force --size=2 b.img c.img
[ "$short $status" = "0 0" ] && zeros a.img $MIB && zeros b.img $((2 * MIB)) && zeros c.img $((2 * MIB)) ||
    problem "-f -s 1 a.img and --force --size=2 b.img c.img end with $short and $status"
claim '^blankvol --help$'
run --help
[ "$status" = 0 ] && [[ $err == *"-f, --force"* && $err == *"-s, --size"* ]] ||
    problem "--help ends with $status and prints: $err"
claim '^blankvol --version$'
run --version
[ "$status" = 0 ] && [ "$err" = "blankvol version 1.0" ] || problem "--version ends with $status and prints: $err"

# --- Files, sectors and the progress line (NAME, DESCRIPTION) ---

fresh
stated 'writes, for every image path on its command line, a file of the requested number of megabytes \(1 megabyte is ([0-9,]+) bytes\) in which every byte is zero\.$'
megabyte=$(tr -d , <<<"$REPLY")
run -s 3 a.img b.img
[ "$status" = 0 ] && zeros a.img $((3 * megabyte)) && zeros b.img $((3 * megabyte)) ||
    problem "-s 3 a.img b.img ends with $status and makes $(size_of a.img) and $(size_of b.img) bytes, not 3 megabytes of zeros each"

claim '^blankvol - make blank, fully allocated raw disk images for QEMU$'
stated '^Every byte is written out, as ([0-9]+)-byte sectors handed to the system a megabyte at a time, so the image is fully allocated on disk rather than sparse\.$'
sector=$REPLY
# Every write to the image is one megabyte, a whole number of sectors, and
# every block of the file is allocated.
fresh
traced -qq -o trace -e trace=openat,write,writev,pwrite64,pwritev "$tool" -s 20 w.img 2>/dev/null ||
    problem "blankvol -s 20 under strace failed"
fd=$(sed -nE 's/.*openat\(.*"w\.img".*\) = ([0-9]+)$/\1/p' trace | head -n 1)
sizes=$(sed -nE "s/^(write|pwrite64)\\($fd, .*\\) = ([0-9]+)\$/\\2/p" trace | sort | uniq -c | sed -E 's/^ +//')
[ "$sizes" = "20 $megabyte" ] ||
    problem "a 20 MB image is not written in 20 writes of a megabyte each: $(tr '\n' ' ' <<<"$sizes")"
[ $((megabyte % sector)) = 0 ] || problem "a megabyte is not a whole number of $sector-byte sectors"
[ $(($(stat -c '%b * %B' w.img))) -ge $((20 * megabyte)) ] ||
    problem "a 20 MB image has only $(($(stat -c '%b * %B' w.img))) bytes allocated"

claim '^The file is a flat raw disk image, with no header or metadata, which QEMU reads as a raw disk\.$'
info=$(qemu-img info --output=json w.img)
zeros w.img $((20 * megabyte)) && grep -q '"format": "raw"' <<<"$info" &&
    grep -q "\"virtual-size\": $((20 * megabyte))," <<<"$info" ||
    problem "qemu-img does not read a 20 MB image as a raw disk of 20 megabytes of zeros: $info"

stated '^While it writes, it prints one progress line on standard error: the start line (blankvol: Initializing \("zeroing"\)) sizeMB image path, with the size as it was typed, then its dots, then a line break and the completion line \((blankvol: Done\.)\)\.$' '\1|\2'
IFS="|" read -r start done_line <<<"$REPLY"
fresh
run -s 010 p.img
[ "$err" = "$start_line""010MB image p.img..
blankvol: Done." ] && [ "$start" = 'blankvol: Initializing ("zeroing")' ] && [ "$done_line" = 'blankvol: Done.' ] ||
    problem "-s 010 p.img prints"$'\n'"$err"

stated '^There is one dot for sector 0 and one for every ([0-9]+)th sector after it \(every ([0-9,]+) bytes\), each printed just before the megabyte that holds its sector is handed to the system: a dot shows how far the writing has got, not that those bytes were written, so blankvol -f -s 1 /dev/full prints its dot and then the write error\.$' '\1|\2'
IFS="|" read -r interval interval_bytes <<<"$(tr -d , <<<"$REPLY")"
[ "$interval_bytes" = $((interval * sector)) ] || problem "$interval sectors are not $interval_bytes bytes"
for megabytes in 1 7 8 14 15 100 271 520 1000; do
    run -f -s "$megabytes" /dev/null
    dots=$(head -n 1 <<<"$err" | tr -cd .)
    want=$(((megabytes * megabyte / sector + interval - 1) / interval))
    [ "${#dots}" -eq "$want" ] ||
        problem "$megabytes MB shows ${#dots} dots, not the $want that $interval sectors give"
done
# In the trace of a 20 MB image, each dot comes just before the write of
# the megabyte that holds its sector.
fresh
traced -qq -o trace -e trace=openat,write "$tool" -s 20 o.img 2>/dev/null
fd=$(sed -nE 's/^openat\(.*"o\.img".*\) = ([0-9]+)$/\1/p' trace)
order=$(sed -nE "s/^write\\(2, \"\\.\", 1\\).*/dot/p; s/^write\\($fd, .*/mb/p" trace | tr '\n' ' ')
want=
for ((dot_sector = 0, m = 0; m < 20; m++)); do
    while [ $((dot_sector / (megabyte / sector))) = "$m" ]; do
        want+="dot "
        dot_sector=$((dot_sector + interval))
    done
    want+="mb "
done
[ "$order" = "$want" ] || problem "the dots and the megabytes of a 20 MB image are written as '$order', not '$want'"
if full_device; then
    run -f -s 1 /dev/full
    [ "$status" -eq 1 ] && [ "$err" = "$start_line"'1MB image /dev/full.blankvol: An error occured writing diskimage' ] ||
        problem "blankvol -f -s 1 /dev/full ends with $status and prints: $err"
else
    left_out "a write error on /dev/full (not the device that fails every write here)"
fi

# The example output, line for line.
stated '^A ([0-9]+) MB image named [^ ]+ shows:$'
size=$REPLY
stated '^A [0-9]+ MB image named ([^ ]+) shows:$'
name=$REPLY
fresh
run -s "$size" "$name"
example=$(grep -A1 -F "Initializing (\"zeroing\") ${size}MB image $name" <<<"$text" | sed -E 's/^ +//')
[ "$example" = "$err" ] || problem "the example is"$'\n'"$example"$'\n'"but the tool prints"$'\n'"$err"
claim "^blankvol: Initializing \\(\"zeroing\"\\) ${size}MB image $name\\.*\$"
claim '^blankvol: Done\.$'

claim '^Images are made in the order given, all with the same size\.$'
fresh
traced -qq -o trace -e trace=openat "$tool" -s 2 c.img a.img b.img 2>/dev/null
opened=$(sed -nE 's/^openat\(.*"([abc]\.img)".*O_CREAT.*/\1/p' trace | tr '\n' ' ')
[ "$opened" = "c.img a.img b.img " ] && zeros a.img $((2 * MIB)) && zeros b.img $((2 * MIB)) &&
    zeros c.img $((2 * MIB)) || problem "-s 2 c.img a.img b.img makes, in order: $opened"

claim '^A path that already exists \(a file, a directory, or anything else\) is left untouched, with a message, unless -f is given; the run then goes on with the next path\.$'
fresh
printf 'keep' >file.img
mkdir dir.img
mkfifo fifo.img
run -s 1 file.img dir.img fifo.img new.img
exists='blankvol: The disk image already exists!'
[ "$status" = 0 ] && [ "$(cat file.img)" = keep ] && [ -d dir.img ] && [ -p fifo.img ] && zeros new.img $MIB &&
    [ "$err" = "$exists
$exists
$exists
$start_line""1MB image new.img.
blankvol: Done." ] || problem "a file, a directory and a FIFO that exist, then a new path: status $status, and: $err"

claim '^A symbolic link counts as existing even when it points nowhere or into a loop: without -f, nothing is made through it\.$'
fresh
ln -s nowhere.img dangling.img
ln -s loop.img loop.img
run -s 1 dangling.img loop.img
[ "$status" = 0 ] && [ ! -e nowhere.img ] && [ -L loop.img ] && [ "$err" = "$exists
$exists" ] || problem "a dangling link and a loop end with $status, make $(size_of nowhere.img) bytes through it and print: $err"

claim '^Without a size option the images are empty files\.$'
fresh
run empty.img
[ "$status" = 0 ] && zeros empty.img 0 || problem "no size option makes $(size_of empty.img) bytes"

# The size limit: the largest accepted, and the first refused.
stated '^The largest size accepted is ([0-9]+) megabytes; for a larger fully allocated raw image use (qemu-img create -f raw -o preallocation=full)\.$' '\1|\2'
IFS="|" read -r limit qemu_line <<<"$REPLY"
run -f -s "$limit" /dev/null
[ "$status" -eq 0 ] || problem "the stated limit, $limit MB, is refused"
fresh
run -s $((limit + 1)) over.img
refused=$status
[ "$refused" -ne 0 ] && [ ! -e over.img ] || problem "$((limit + 1)) MB is accepted"
# The command it gives, as written, with a size small enough to try here.
read -r -a qemu_words <<<"$qemu_line"
"${qemu_words[@]}" -q big.img 1M && zeros big.img $MIB && [ $(($(stat -c '%b * %B' big.img))) -ge $MIB ] ||
    problem "'$qemu_line' does not make a fully allocated raw image"

claim '^A run that fails or is interrupted while writing leaves the partly written image under its name, and a later run without -f skips it as existing, with status 0: check the exit status, and make such an image again with -f\.$'
# Interrupted: a file-size limit's signal ends the run; failed: with the
# signal ignored, the write fails.
for kind in interrupted failed; do
    fresh
    ignore=
    [ $kind = failed ] && ignore="trap '' XFSZ;"
    status=0
    # (The shell that waits for it reports the signal: not to be seen.)
    (bash -c "$ignore ulimit -f 2048 && exec \"\$0\" -s 5 part.img" "$tool"; exit $?) 2>/dev/null || status=$?
    [ "$status" != 0 ] && [ "$(size_of part.img)" = $((2 * MIB)) ] ||
        problem "$kind at 2 MiB: status $status, leaving $(size_of part.img) bytes"
    run -s 5 part.img
    [ "$status" = 0 ] && [ "$err" = "$exists" ] && [ "$(size_of part.img)" = $((2 * MIB)) ] ||
        problem "a later run over the $kind image ends with $status, leaves $(size_of part.img) bytes, and prints: $err"
    run -f -s 5 part.img
    [ "$status" = 0 ] && zeros part.img $((5 * MIB)) || problem "-f does not make the $kind image again"
done

# --- Options ---

claim '^-f, --force$'
claim '^Make every image even if its path already exists: an existing file is cut to zero length and written again, so it can end up shorter than before\.$'
for force in -f --force; do
    fresh
    head -c $((3 * MIB)) /dev/zero | tr '\0' '\377' >old.img
    run "$force" -s 1 old.img
    [ "$status" = 0 ] && zeros old.img $MIB || problem "$force -s 1 over a 3 MiB file leaves $(size_of old.img) bytes"
done

claim '^--help Print a summary of the options on standard error and exit\.$'
fresh
run --help h.img
[ "$status" = 0 ] && [ ! -e h.img ] && [[ $err == *--force* && $err == *--size* && $err == *--version* ]] ||
    problem "--help h.img ends with $status, makes $(size_of h.img) bytes, and prints: $err"

claim '^-s megabytes, --size=megabytes$'
stated '^Set the image size in megabytes, at most ([0-9]+)\.$'
[ "$REPLY" = "$limit" ] ||
    problem "OPTIONS gives another limit than $limit"

claim '^The number is read as by atoi\(3\): leading white space, an optional sign, then decimal digits up to the first other character; text without digits, and any negative number, gives an empty image\.$'
for row in ' 	 7:7' '+3:3' '5x:5' '12abc3:12' 'abc:0' '-2:0' '+:0' '- 4:0'; do
    fresh
    run -s "${row%:*}" atoi.img
    [ "$status" = 0 ] && zeros atoi.img $((${row##*:} * MIB)) ||
        problem "-s '${row%:*}' ends with $status and makes $(size_of atoi.img) bytes, not ${row##*:} MB"
done

stated '^Sizes are whole megabytes, digits only: -s ([^ ]+) makes a ([0-9]+) megabyte image and -s ([^ ]+) one of ([0-9]+) megabyte, both with status ([0-9]+)\.$' '\1|\2|\3|\4|\5'
IFS="|" read -r typed made typed2 made2 sizes_status <<<"$REPLY"
for pair in "$typed:$made" "$typed2:$made2"; do
    fresh
    run -s "${pair%:*}" typed.img
    [ "$status" = "$sizes_status" ] && zeros typed.img $((${pair##*:} * MIB)) ||
        problem "-s ${pair%:*} ends with $status and makes $(size_of typed.img) bytes, not ${pair##*:} MB"
done

stated '^The start line shows the size as it was typed \(at most its first ([0-9]+) characters\)\.$'
shown=$REPLY
run -f -s 0000000000000000000001 /dev/null
typed=$(sed -nE 's/^blankvol: Initializing \("zeroing"\) (.*)MB image .*/\1/p' <<<"$err")
[ "$typed" = "$(printf '%0*d' "$shown" 0)" ] || problem "the start line shows '$typed', not the first $shown characters"

stated '^If the option is given more than once, the ([a-z]+) one counts\.$'
which=$REPLY
fresh
run -s 2 -s 1 twice.img
case $which in
last) zeros twice.img $MIB ;;
first) zeros twice.img $((2 * MIB)) ;;
*) false ;;
esac || problem "-s 2 -s 1 makes $(size_of twice.img) bytes, which is not what the $which one sets"

claim '^--version$'
claim '^Print the version on standard error and exit\.$'
fresh
run --version v.img
[ "$status" = 0 ] && [ "$err" = "blankvol version 1.0" ] && [ ! -e v.img ] ||
    problem "--version v.img ends with $status, makes $(size_of v.img) bytes, and prints: $err"

claim '^There is no short form of --help or --version\.$'
try="Try 'blankvol --help' for more information."
for short in -h -V; do
    fresh
    run "$short" s.img
    [ "$status" = 1 ] && [ ! -e s.img ] && [[ $err == *$'\n'"$try" ]] && [[ $err != *Usage* ]] ||
        problem "$short s.img ends with $status and prints: $err"
done

stated '^Long options may be shortened to any unambiguous prefix, such as (--s [0-9]+) or (--fo)\.$' '\1|\2'
IFS="|" read -r shortened forced <<<"$REPLY"
fresh
read -r -a size_words <<<"$shortened"
printf 'old' >fo.img
run "${size_words[@]}" sh.img
first_status=$status
run "$forced" -s 1 fo.img
[ "$first_status" = 0 ] && zeros sh.img $((${size_words[1]} * MIB)) && [ "$status" = 0 ] && zeros fo.img $MIB ||
    problem "$shortened makes $(size_of sh.img) bytes, and $forced leaves $(size_of fo.img)"

claim '^Options and image paths may be mixed in any order; every option is acted on, in the order given, before the first image is made\.$'
fresh
run a.img -s 2 b.img
[ "$status" = 0 ] && zeros a.img $((2 * MIB)) && zeros b.img $((2 * MIB)) ||
    problem "a.img -s 2 b.img makes $(size_of a.img) and $(size_of b.img) bytes"
run -s 1 c.img -q
[ "$status" = 1 ] && [ ! -e c.img ] || problem "-s 1 c.img -q ends with $status and makes c.img $(size_of c.img) bytes"

stated '^The first option that ends the run decides its outcome, so (--version -s [0-9]+) prints the version while (-s [0-9]+ --version) refuses the size\.$' '\1|\2'
IFS="|" read -r first_words second_words <<<"$REPLY"
read -r -a first <<<"$first_words"
read -r -a second <<<"$second_words"
run "${first[@]}"
[ "$status" -eq 0 ] && [ "$err" = "blankvol version 1.0" ] || problem "${first[*]} ends with $status and prints: $err"
run "${second[@]}"
[ "$status" -eq "$refused" ] && [[ $err == *"not currently supported."* ]] ||
    problem "${second[*]} ends with $status and prints: $err"

claim '^A lone -- ends the options: every word after it is an image path, even one that starts with a dash\.$'
fresh
run -s 1 -- -x.img --size
[ "$status" = 0 ] && zeros ./-x.img $MIB && zeros ./--size $MIB ||
    problem "-s 1 -- -x.img --size ends with $status and makes $(size_of ./-x.img) and $(size_of ./--size) bytes"

# --- Environment ---

claim '^POSIXLY_CORRECT$'
claim '^When set, the options end at the first image path: every later word, options included, is taken as an image path\.$'
fresh
status=0
err=$(POSIXLY_CORRECT=1 "$tool" -s 1 posix.img -f 2>&1 >"$work/stdout") || status=$?
[ "$status" -eq 0 ] && zeros posix.img $MIB && zeros ./-f $MIB ||
    problem "under POSIXLY_CORRECT, -s 1 posix.img -f ends with $status and makes posix.img $(size_of posix.img), -f $(size_of ./-f)"

# --- Exit status ---

# status_of ERE: sets REPLY to the status EXIT STATUS gives for ERE.
status_of() {
    stated "^([0-9]+) +$1"
}
status_of 'Every image was made or skipped because it already existed, or --help or --version was given\.$'
made_status=$REPLY
fresh
run -s 1 made.img
s1=$status
run -s 1 made.img
s2=$status
run --help
s3=$status
run --version
[ "$s1 $s2 $s3 $status" = "$made_status $made_status $made_status $made_status" ] ||
    problem "made, skipped, --help and --version end with $s1 $s2 $s3 $status, not $made_status"

status_of 'A command-line error \(an unknown option, a missing size, no image path\), or an image that could not be opened or written\.$'
error_status=$REPLY
statuses=
fresh
for args in '-q x.img' '-s' '-s 1' '-s 1 missing/x.img' '-f -s 1 /dev/full'; do
    # Left out with the write error above where /dev/full is not the device.
    [[ $args != *dev/full* ]] || full_device || continue
    read -r -a words <<<"$args"
    run "${words[@]}"
    [ "$status" = "$error_status" ] || problem "blankvol $args ends with $status, not $error_status"
done
claim '^The run stops at that image: images made before it stay, later ones are not made\.$'
fresh
run -s 1 a.img missing/b.img c.img
[ "$status" = "$error_status" ] && zeros a.img $MIB && [ ! -e c.img ] ||
    problem "-s 1 a.img missing/b.img c.img ends with $status, makes a.img $(size_of a.img) and c.img $(size_of c.img) bytes"

stated '^([0-9]+) +The size is above ([0-9]+) megabytes; no image is made\.$' '\1|\2'
IFS="|" read -r limit_status status_limit <<<"$REPLY"
[ "$status_limit" = "$limit" ] && [ "$limit_status" = "$refused" ] ||
    problem "EXIT STATUS gives $limit_status above $limit, where the tool ends with $refused"
elsewhere '^This is the same number on Windows, where a batch file.s if errorlevel 1 sees it\.$' \
    "windows_batch.refused_size_is_an_errorlevel, in the Windows preset"

# --- Diagnostics: each message, what it means and what mends it ---

claim '^blankvol: The disk image already exists!$'
claim '^The path exists and -f was not given; it was left untouched\.$'
claim '^Remove it, pick another path, or use -f\.$'
fresh
printf 'keep' >taken.img
run -s 1 taken.img
[ "$status" = 0 ] && [ "$err" = "$exists" ] && [ "$(cat taken.img)" = keep ] ||
    problem "an existing image ends with $status, and prints: $err"
run -s 1 other.img
remedy1=$status
run -f -s 1 taken.img
remedy2=$status
rm taken.img
run -s 1 taken.img
[ "$remedy1 $remedy2 $status" = "0 0 0" ] && zeros other.img $MIB && zeros taken.img $MIB ||
    problem "another path, -f, and removing it do not each make the image"

stated '^blankvol: Images larger than ([0-9]+) MB are not currently supported\.$'
[ "$REPLY" = "$limit" ] ||
    problem "DIAGNOSTICS gives another limit than $limit"
claim '^The size is above the limit\.$'
claim '^Make a smaller image\.$'
fresh
run -s $((limit + 1)) big.img
[ "$err" = "blankvol: Images larger than $limit MB are not currently supported." ] && [ ! -e big.img ] ||
    problem "$((limit + 1)) MB prints: $err"

claim '^blankvol: Too few arguments$'
claim '^Try `blankvol --help. for more information\.$'
claim '^No image path was given \(the second line has a backquote before the name\)\.$'
claim '^Name at least one image path, after the options or after --\.$'
fresh
for args in '' '-s 1' '-f --'; do
    read -r -a words <<<"$args"
    run "${words[@]}"
    [ "$status" = "$error_status" ] && [ "$err" = "blankvol: Too few arguments
Try \`blankvol --help' for more information." ] || problem "blankvol $args ends with $status and prints: $err"
done
run -s 1 -- n.img
[ "$status" = 0 ] && zeros n.img $MIB || problem "-s 1 -- n.img does not make n.img"

claim "^Try 'blankvol --help' for more information\\.\$"
claim '^An option was not understood; the line before it, from the option parser, says which\.$'
fresh
for option in -q --quiet; do
    run "$option" q.img
    [ "$status" = "$error_status" ] && [ "$(sed -n 2p <<<"$err")" = "$try" ] &&
        [ "$(wc -l <<<"$err")" = 2 ] && [[ $(head -n 1 <<<"$err") == *"${option#-}"* ]] ||
        problem "$option ends with $status and prints: $err"
done
claim '^The option -z is refused with this line alone\.$'
run -z q.img
[ "$status" = "$error_status" ] && [ "$err" = "$try" ] && [ ! -e q.img ] || problem "-z ends with $status and prints: $err"

claim '^blankvol: An error occured writing diskimage$'
claim '^Writing the image failed, for example because the disk is full or a file-size limit was reached while the signal SIGXFSZ is ignored\.$'
claim '^The partly written file is left in place; free some space and make it again with -f\.$'
fresh
status=0
err=$(bash -c "trap '' XFSZ; ulimit -f 1024 && exec \"\$0\" -s 3 w.img" "$tool" 2>&1) || status=$?
[ "$status" = "$error_status" ] && [ "$err" = "$start_line""3MB image w.img.blankvol: An error occured writing diskimage" ] &&
    [ "$(size_of w.img)" = $MIB ] || problem "a file-size limit with SIGXFSZ ignored ends with $status, leaves $(size_of w.img) bytes and prints: $err"
run -f -s 3 w.img
[ "$status" = 0 ] && zeros w.img $((3 * MIB)) || problem "-f does not make the partly written image again"

claim '^blankvol: /dev/null: message$'
claim '^A standard input, output or error was closed when blankvol started, and /dev/null could not be opened to take its place; nothing was made \(see NOTES\)\.$'
claim '^Start it with its standard streams open, or mend /dev/null, which must be the null character device\.$'
claim '^If /dev/null cannot be opened, blankvol ends with status ([0-9]+) before making anything, with a message that names /dev/null and the system.s reason\.$'
# /dev/null hidden in a mount namespace of its own, where this machine
# allows one: nothing else sees it.
fresh
if unshare --mount --map-root-user true 2>/dev/null; then
    status=0
    unshare --mount --map-root-user bash -c 'mount -t tmpfs none /dev && exec "$0" -s 1 n.img <&-' "$tool" \
        >"$work/stdout" 2>err || status=$?
    [ "$status" = "$error_status" ] && [ ! -e n.img ] &&
        [ "$(cat err)" = "blankvol: /dev/null: No such file or directory" ] ||
        problem "with /dev/null missing and standard input closed: status $status, $(size_of n.img) bytes made, and: $(cat err)"
    status=0
    unshare --mount --map-root-user bash -c 'mount -t tmpfs none /dev && exec "$0" -s 1 n.img' "$tool" \
        >"$work/stdout" 2>err || status=$?
    [ "$status" = 0 ] && zeros n.img $MIB || problem "with /dev/null missing and the streams open: status $status, and: $(cat err)"
else
    left_out "a missing /dev/null (no mount namespace allowed here)"
fi

claim '^blankvol: message$'
claim '^The image could not be opened, for the reason the system gives, such as No such file or directory \(the directory does not exist\), Is a directory or Permission denied\.$'
fresh
run -s 1 missing/m.img
[ "$status" = "$error_status" ] && [ "$err" = "blankvol: No such file or directory" ] ||
    problem "a missing directory ends with $status and prints: $err"
mkdir d.img
run -f -s 1 d.img
[ "$status" = "$error_status" ] && [ "$err" = "blankvol: Is a directory" ] ||
    problem "-f over a directory ends with $status and prints: $err"
mkdir locked
chmod 0555 locked
status=0
as=()
# root writes anywhere: as nobody, in a directory nobody may enter, where
# this system can switch to nobody (a user namespace may not map it).
[ "$(id -u)" != 0 ] || as=(setpriv --reuid=65534 --regid=65534 --clear-groups)
if [ ${#as[@]} -eq 0 ] || "${as[@]}" true 2>/dev/null; then
    err=$("${as[@]}" "$tool" -s 1 locked/p.img 2>&1) || status=$?
    [ "$status" = "$error_status" ] && [ "$err" = "blankvol: Permission denied" ] && [ ! -e locked/p.img ] ||
        problem "a directory it may not write ends with $status and prints: $err"
else
    left_out "Permission denied (root, and no other user to run as)"
fi

# --- Notes ---

stated '^A file-size limit \(ulimit -f\) that the image would pass normally ends blankvol by the signal SIGXFSZ, as it does any program: no message, the progress line left unended, and in a shell the status ([0-9]+) \(([0-9]+) \+ ([0-9]+)\)\.$' '\1|\2|\3'
IFS="|" read -r shell_status base number <<<"$REPLY"
[ "$number" = "$(kill -l XFSZ)" ] && [ $((base + number)) -eq "$shell_status" ] ||
    problem "$base + $number is not 128 + SIGXFSZ ($(kill -l XFSZ)), or not $shell_status"
fresh
status=0
bash -c 'ulimit -f 1024 && "$0" -s 3 limited.img 2>"$1"; exit $?' "$tool" "$work/err" 2>/dev/null || status=$?
err=$(cat "$work/err")
[ "$status" -eq "$shell_status" ] && [ "$err" = "$start_line""3MB image limited.img." ] ||
    problem "a file-size limit in bash ends with $status, not $shell_status, and prints: $err"
stated '^Only where SIGXFSZ is ignored does the write fail instead, with the write-error message and status ([0-9]+)\.$'
[ "$REPLY" = "$error_status" ] ||
    problem "NOTES gives another status for the write error than EXIT STATUS"
claim '^Either way the partly written image stays\.$'
[ "$(size_of limited.img)" = $MIB ] || problem "the signal leaves $(size_of limited.img) bytes, not the 1 MiB written"

claim '^A standard input, output or error that is closed when blankvol starts is replaced by /dev/null before anything else is done, so that no image can take its place and no message can land in an image; messages to a closed standard error are lost\.$'
fresh
status=0
"$tool" -s 1 closed.img <&- >&- 2>&- || status=$?
[ "$status" = 0 ] && zeros closed.img $MIB || problem "with every stream closed: status $status, $(size_of closed.img) bytes"
status=0
"$tool" -s 1 closed.img 2>&- || status=$?
[ "$status" = 0 ] && zeros closed.img $MIB && [ "$(ls)" = closed.img ] ||
    problem "an existing image with standard error closed: status $status, and now: $(ls)"

claim '^Standard error sent into the path of an image is another matter: with 2>a\.img the shell makes a\.img before blankvol starts, so without -f it is skipped as existing and holds the message, and with -f the image and the messages go into the same file, so it holds message bytes \(and, with 2>>a\.img, is longer than asked\); the status is 0 either way\.$'
fresh
status=0
"$tool" -s 1 a.img 2>a.img || status=$?
[ "$status" = 0 ] && [ "$(cat a.img)" = "$exists" ] || problem "2>a.img without -f: status $status, and a.img holds: $(head -c 80 a.img)"
rm a.img
status=0
"$tool" -f -s 1 a.img 2>a.img || status=$?
[ "$status" = 0 ] && [ "$(size_of a.img)" = $MIB ] && ! cmp -s a.img /dev/zero -n $MIB ||
    problem "2>a.img with -f: status $status, $(size_of a.img) bytes, and no message bytes in it"
rm a.img
status=0
"$tool" -f -s 1 a.img 2>>a.img || status=$?
[ "$status" = 0 ] && [ "$(size_of a.img)" -gt $MIB ] ||
    problem "2>>a.img with -f: status $status, $(size_of a.img) bytes, not longer than asked"

# The completions, which the completion tests check row by row.
for statement in '^The completions for bash, zsh and fish installed with blankvol' '^With the cursor at the end of the word, they only put on the line' \
    '^A size comes next after -s, -fs, --size' '^zsh and fish show each option.s help text' '^In bash, names with : or =' \
    '^A name with a newline completes in single quotes' '^With the cursor in the middle of a word with :' \
    '^In fish, words with : or = are matched whole'; do
    elsewhere "$statement" "completion.bash, completion.zsh and completion.fish"
done

# --- Examples: each run as written ---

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
# literal TEXT: an ERE that matches the whole statement TEXT and no other.
literal() {
    echo "^$(sed -E 's/[][\.*^$()+?{}|]/\\&/g' <<<"$1")\$"
}
# exactly LINE: claims the statement that is LINE itself.
exactly() {
    claim "$(literal "$1")"
}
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
        elsewhere "$(literal "$line")" "qemu.guest_reads_our_images_as_disks"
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
        fresh
        ;;
    *) [ -z "$line" ] || [[ $line == EXAMPLES ]] || prose=$line ;;
    esac
done <<<"$examples"

# Every statement is claimed by a check above.
for i in "${!unit[@]}"; do
    [ -n "${claimed[i]}" ] || problem "no check for what ${section[i]} says: ${unit[i]}"
done

[ "$failures" -eq 0 ] || exit 1
cat "$work/elsewhere"
finish "manual page: clean, complete, and each of its ${#unit[@]} statements checked"
