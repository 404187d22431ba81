#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Each language of the tree under its own linter, which must find nothing:
#   - with shellcheck, every sh and bash script, following what each
#     sources (its settings, and each check it leaves out, in .shellcheckrc);
#   - with pyflakes, every Python file, and the Python that shell scripts
#     hand python3 (a here-document or a -c '...');
#   - with mandoc, the manual page (mandoc -T lint, every level);
#   - with xmllint, the Windows manifest: well formed, and holding each
#     system its comment names, by that system's GUID;
#   - with checkbashisms, every script run by /bin/sh.
# Usage: lint_check.sh SOURCE_DIR LINTER
set -euo pipefail
here=$(realpath "$(dirname "$0")")
# shellcheck source=../test_lib.sh
source "$here/../test_lib.sh"

cd "$1"
linter=$2
make_work_dir

# with_shebang ERE: the tree's files whose first line is a #! line that
# matches ERE.
with_shebang() {
    local file
    while IFS= read -r file; do
        head -n 1 "$file" 2>/dev/null | grep -qE "^#!($1)" && echo "$file"
    done < <(tree_files)
    return 0
}
# shell_scripts: the sh and bash scripts, and the files sourced as
# libraries, which carry a "shellcheck shell=" line instead of a #! line.
shell_scripts() {
    { with_shebang '.*[/ ](ba)?sh( |$)'; tree_files | while IFS= read -r f; do
        grep -qx '# shellcheck shell=\(ba\)\{0,1\}sh' "$f" && echo "$f"; done; } | LC_ALL=C sort -u
}
# findings NAME COMMAND...: the linter COMMAND's output; any line of it is
# a finding.
findings() {
    local name=$1 out status=0
    shift
    out=$("$@" 2>&1) || status=$?
    if [ -n "$out" ] || [ "$status" != 0 ]; then
        problem "$name finds (status $status):"$'\n'"$out"
    fi
}

case $linter in
shellcheck)
    optional_commands shellcheck shellcheck
    mapfile -t files < <(shell_scripts)
    [ ${#files[@]} -gt 0 ] || fail "no sh or bash script found"
    # An executable file without a #! line is run by whichever shell runs
    # it, and shellcheck would not know it for a script.
    while IFS= read -r file; do
        [ ! -x "$file" ] || [ "$(head -c 2 "$file")" = '#!' ] || problem "$file is executable but has no #! line"
    done < <(tree_files)
    findings shellcheck shellcheck -f gcc "${files[@]}"
    ;;
pyflakes)
    optional_commands pyflakes3 pyflakes3 -- python3 python3
    mapfile -t files < <({ tree_files | grep -E '\.py$'; with_shebang '.*[/ ]python3?( |$)'; } | LC_ALL=C sort -u)
    [ ${#files[@]} -gt 0 ] || fail "no Python file found"
    # The Python of each shell script, a file each, named for its place.
    mapfile -t scripts < <(shell_scripts)
    mkdir "$work/embedded"
    python3 "$here/embedded_python.py" "$work/embedded" "${scripts[@]}" >"$work/embedded.list"
    mapfile -t embedded < <(find "$work/embedded" -type f -name '*.py' | LC_ALL=C sort)
    # The embedded pieces are named for the script and line they come from.
    findings pyflakes pyflakes3 "${files[@]}"
    if [ ${#embedded[@]} -gt 0 ]; then
        findings pyflakes sh -c 'cd "$1" && pyflakes3 ./*' pyflakes3 "$work/embedded"
    fi
    files+=("${embedded[@]}")
    ;;
mandoc)
    optional_commands mandoc mandoc
    files=(man/blankvol.1)
    findings mandoc mandoc -T lint -W all "${files[@]}"
    ;;
xmllint)
    optional_commands libxml2-utils xmllint
    manifest=src/blankvol.manifest
    files=("$manifest")
    findings xmllint xmllint --noout "$manifest"
    # The systems the comment names, each "Windows NAME {GUID}", and the
    # GUID each system has.
    declare -A known=(
        ["Windows 10 and 11"]="{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"
        ["Windows 8.1"]="{1f676c76-80e1-4239-95bb-83d0f6d0da78}"
        ["Windows 8"]="{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}"
        ["Windows 7"]="{35138b9a-5d96-4fbd-8e2d-a2440225f93a}"
        ["Windows Vista"]="{e2011457-1546-43c5-a5fe-008deee3d3f0}")
    mapfile -t named < <(sed -nE 's/^ *(Windows [^{]*[^ {]) +(\{[0-9a-f-]+\})$/\1\t\2/p' "$manifest")
    [ ${#named[@]} -gt 0 ] || problem "$manifest's comment names no system and its GUID"
    ids=$(xmllint --xpath '//*[local-name()="supportedOS"]/@Id' "$manifest" 2>/dev/null |
        grep -oE '\{[0-9a-f-]+\}' || true)
    for entry in "${named[@]}"; do
        system=${entry%%$'\t'*} guid=${entry#*$'\t'}
        [ "${known[$system]-}" = "$guid" ] ||
            problem "$manifest's comment gives $system as $guid, which is not that system's GUID (${known[$system]-none known})"
        grep -qxF -- "$guid" <<<"$ids" || problem "$manifest names $system, but holds no supportedOS $guid"
    done
    while IFS= read -r id; do
        [ -z "$id" ] || grep -qF -- "$id" <<<"$(printf '%s\n' "${named[@]}")" ||
            problem "$manifest holds supportedOS $id, which its comment does not name"
    done <<<"$ids"
    ;;
checkbashisms)
    optional_commands devscripts checkbashisms
    mapfile -t files < <(with_shebang '/bin/sh( |$)')
    [ ${#files[@]} -gt 0 ] || fail "no script run by /bin/sh found"
    findings checkbashisms checkbashisms "${files[@]}"
    ;;
*) fail "no linter $linter: shellcheck, pyflakes, mandoc, xmllint or checkbashisms" ;;
esac

finish "$linter: nothing found in ${#files[@]} files"
