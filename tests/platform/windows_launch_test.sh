#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Windows parent the tests start the tool through hands over what each
# row asks for: an exit code above 255 (which a Unix parent would see cut
# to its low byte) as 125 with a message, each handle as asked, and every
# word whole, quoted by the rule the C runtime reads (spaces, quotes,
# backslashes before a quote and at the end, an empty word).
# Usage: windows_launch_test.sh WINE_RUN PREFIX LAUNCHER
set -euo pipefail
# shellcheck source=../test_lib.sh
source "$(dirname "$0")/../test_lib.sh"

wine_run=$1 prefix=$2 launcher=$3
make_work_dir
cmd='C:\windows\system32\cmd.exe'
windows_path() {
    local path=Z:$1
    printf '%s' "${path//\//\\}"
}

# launched STDIN STDOUT STDERR PROGRAM [ARG...]: sets status and err.
launched() {
    status=0
    "$wine_run" "$prefix" "$launcher" "$@" >"$work/out" 2>"$work/err" </dev/null || status=$?
    err=$(cat "$work/err")
    [ ! -s "$work/out" ] || problem "$*: standard output holds: $(cat "$work/out")"
}

# The exit codes, passed on or refused.
for code in 0 3 255; do
    launched inherit inherit inherit "$cmd" /c exit "$code"
    [ "$status" = "$code" ] && [ -z "$err" ] ||
        problem "exit $code: status $status and: $err"
done
while read -r code hex; do
    launched inherit inherit inherit "$cmd" /c exit "$code"
    # The launcher's standard error is a Windows text stream: CR LF.
    want="windows_launch: exit code $code (0x$hex), which no Unix parent sees"$'\r'
    [ "$status" = 125 ] && [ "$err" = "$want" ] ||
        problem "exit $code: status $status and '$err', not 125 and '$want'"
done <<'CODES'
256 00000100
-1 FFFFFFFF
CODES

# probed STDIN STDOUT STDERR [ARG...]: the launcher started as its own
# child, which reports what it was handed into $work/report.
probed() {
    local handles=("$1" "$2" "$3")
    shift 3
    rm -f "$work/report"
    launched "${handles[@]}" "$(windows_path "$launcher")" --probe "$(windows_path "$work/report")" "$@"
    [ "$status" = 0 ] && [ -z "$err" ] || problem "${handles[*]} $*: status $status and: $err"
}
# (wine hands a child an INVALID_HANDLE_VALUE as no handle at all, so
# under wine the two read the same.)
while read -r stdin stdout stderr handed; do
    probed "$stdin" "$stdout" "$stderr"
    got=$(head -n 3 "$work/report" 2>/dev/null | paste -sd ' ')
    [ "$got" = "$handed" ] ||
        problem "handles '$stdin $stdout $stderr' are handed over as '$got', not '$handed'"
done <<'HANDLES'
null null null           null null null
inherit null invalid     handle null null
invalid inherit null     null handle null
HANDLES

# A handle asked for by a word the launcher does not know is refused, not
# taken for a file's name.
cd "$work"
launched other inherit inherit "$cmd" /c exit 0
cd - >/dev/null
want="windows_launch: a standard handle cannot be set up"$'\r'
[ "$status" = 124 ] && [ "$err" = "$want" ] ||
    problem "an unknown handle 'other': status $status and '$err', not 124 and '$want'"
[ ! -e "$work/other" ] || problem "an unknown handle 'other' was opened as a file"

words=('a b' 'q"uote' 'trail\' 'two\\' 'a dir\' 'both\"x' '' $'tab\there' 'end \\"' 'é€😀' '-s')
probed inherit inherit inherit "${words[@]}"
got=$(tail -n +4 "$work/report" 2>/dev/null)
want=$(printf '%s\n' "${words[@]}")
[ "$got" = "$want" ] || problem "the words reach the program as:"$'\n'"$got"$'\n'"not:"$'\n'"$want"

finish "launcher: codes above 255 refused, handles and words handed over as asked, an unknown handle refused"
