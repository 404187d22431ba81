#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# left_behind_check.sh fails, naming what was left, on a test that leaves a
# folder in its TMPDIR, a file in a watched folder, bytecode (ignored),
# a stray file or a changed file in the checkout; and passes a run that
# leaves nothing, or only what the build tree and the folders already held.
# Usage: left_behind_check_test.sh
set -euo pipefail
here=$(realpath "$(dirname "$0")")
# shellcheck source=../test_lib.sh
source "$here/../test_lib.sh"
optional_commands git git

make_work_dir
checkout=$work/checkout
mkdir -p "$checkout" "$work/watched"
printf 'build/\n__pycache__/\n' >"$checkout/.gitignore"
echo tracked >"$checkout/file"
# A test as the suite's are written, which leaves its folder when LEAVE is
# set, as one that makes it with a plain mktemp -d does.
cat >"$checkout/stand_in_test.sh" <<'TEST'
#!/usr/bin/env bash
set -euo pipefail
source "$LIBRARY"
if [ -n "${LEAVE:-}" ]; then work=$(mktemp -d); else make_work_dir; fi
touch "$work/image"
finish "made an image"
TEST
chmod +x "$checkout/stand_in_test.sh"
git -C "$checkout" init -q
git -C "$checkout" add -A
git -C "$checkout" -c user.name=t -c user.email=t@t commit -qm stand-in
# Already there before a run: only what a run adds counts.
touch "$work/watched/there-before"

# row NAME MESSAGE COMMAND...: COMMAND run between the record and the
# judgement, with a fresh TMPDIR that must be left empty.
row() {
    local name=$1 message=$2
    shift 2
    rm -rf "$work/tmp"
    mkdir "$work/tmp"
    "$here/left_behind_check.sh" record "$work/state" "$checkout" "$work/watched" ||
        fail "$name: the record failed"
    (cd "$checkout" && TMPDIR=$work/tmp LIBRARY=$here/../test_lib.sh "$@") >/dev/null 2>&1 ||
        fail "$name: the run failed"
    judged_by "$name" "$message" \
        "$here/left_behind_check.sh" judge "$work/state" "$checkout" "$work/watched" -- "$work/tmp"
    git -C "$checkout" checkout -q -- . && git -C "$checkout" clean -qfdx -e build
}
row "a test that cleans up" "" ./stand_in_test.sh
row "a test that leaves its folder" "FAIL: left in $work/tmp, which the run must leave empty: tmp." \
    env LEAVE=1 ./stand_in_test.sh
row "a file in a watched folder" "FAIL: left in $work/watched: left.img" touch "$work/watched/left.img"
row "bytecode in the checkout" "FAIL: left in the source tree: !! bench/__pycache__/" \
    sh -c 'mkdir -p bench/__pycache__ && touch bench/__pycache__/run.pyc'
row "a stray file in the checkout" "FAIL: left in the source tree: ?? stray.img" touch stray.img
row "a changed file in the checkout" "FAIL: left in the source tree:  M file" sh -c 'echo changed >file'
row "the build tree" "" sh -c 'mkdir -p build/release && touch build/release/x'
rm -rf "$checkout/build"
judged_by "no record" "FAIL: no record $work/no-state" \
    "$here/left_behind_check.sh" judge "$work/no-state" "$checkout"
judged_by "no checkout" "is not a git checkout" \
    "$here/left_behind_check.sh" record "$work/state" "$work/watched"

finish "left-behind check: fails on a folder left in TMPDIR, a file in a watched folder, bytecode, a stray or changed file in the checkout; passes a clean run and the build tree"
