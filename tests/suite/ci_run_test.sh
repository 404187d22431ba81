#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# .ci/run, with stand-ins for what it starts (each workflow preset, the
# user's run, the clean roots, the cross-built package) and for the package
# tools: it passes when every step passes, and fails, naming the step, when
# any one fails, a test preset runs no test, or a step leaves a folder in
# its TMPDIR or a file in a watched folder. So every status it reads is
# shown to reach CI's verdict.
# Usage: ci_run_test.sh CMAKE SOURCE_DIR
set -euo pipefail
# shellcheck source=../test_lib.sh
source "$(dirname "$0")/../test_lib.sh"
optional_commands git git

cmake=$(command -v "$1")
source_dir=$2
make_work_dir
tree=$work/tree
mkdir -p "$tree/.ci" "$tree/tests/suite" "$work/bin" "$work/watched"
cp "$source_dir/.ci/run" "$tree/.ci/"
cp "$source_dir/tests/suite/ci_verdict_check.cmake" "$source_dir/tests/suite/left_behind_check.sh" \
    "$source_dir/tests/suite/packages.txt" "$tree/tests/suite/"
cp "$source_dir/tests/test_lib.sh" "$tree/tests/"
cp "$source_dir/CMakePresets.json" "$tree/"
# (The source package leaves .gitignore out.)
printf 'build/\n' >"$tree/.gitignore"
# Each stand-in fails where FAILING names it, and a workflow preset runs no
# test where SILENT names it.
stand_in() {
    printf '#!/bin/sh\n%s\n' "$2" >"$1"
    chmod +x "$1"
}
# A step named in LEAVING leaves a folder in its TMPDIR, one in STRAYING a
# file in the watched folder.
judged_step='case " $FAILING " in *" $step "*) echo "$step broke"; exit 3 ;; esac
case " $LEAVING " in *" $step "*) mkdir "$TMPDIR/left-by-$step" ;; esac
case " $STRAYING " in *" $step "*) touch "$CI_WATCHED/stray-by-$step" ;; esac'
stand_in "$work/bin/cmake" 'if [ "$1" = --workflow ]; then
    step=$3
    '"$judged_step"'
    case " $SILENT " in *" $step "*) echo built; exit 0 ;; esac
    echo "12 passed, 0 failed, 0 skipped"
    exit 0
fi
exec "'"$cmake"'" "$@"'
for step in user-run clean-root-package cross-package; do
    stand_in "$tree/.ci/$step" "step=$step; $judged_step"'; echo "5 passed, 0 failed, 0 skipped"'
done
stand_in "$work/bin/dpkg-query" "printf 'install ok installed'"
stand_in "$work/bin/npm" 'exit 0'
stand_in "$work/bin/apt-get" 'echo "apt-get must not run here" >&2; exit 1'
# A checkout, as CI's is, whose contents the run must leave as they were.
git -C "$tree" init -q
git -C "$tree" add -A
git -C "$tree" -c user.name=t -c user.email=t@t commit -qm stand-in

ci() {
    env PATH="$work/bin:$PATH" FAILING="${failing:-}" SILENT="${silent:-}" LEAVING="${leaving:-}" STRAYING="${straying:-}" \
        CI_WATCHED="$work/watched" CI=true bash "$tree/.ci/run"
}
judged_by "every step passes" "" ci
for failing in release asan user-run clean-root-package cross-package; do
    judged_by "$failing fails" "failed: $failing" ci
done
failing=
silent=riscv64 judged_by "a preset runs no test" "== riscv64: FAILED: it ran no test" ci
leaving=asan judged_by "a preset leaves a folder in its TMPDIR" \
    "which the run must leave empty: left-by-asan" ci
leaving=cross-package judged_by "a step leaves a folder in its TMPDIR, the verdict fails" "failed: left-behind" ci
leaving='' straying=debug judged_by "a file left in a watched folder" "FAIL: left in $work/watched: stray-by-debug" ci

finish ".ci/run: passes when every step does; fails on each step that fails, on a preset that runs no test, and on a folder or file left behind"
