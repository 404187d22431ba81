#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# readme_check.sh fails on a tests/README of its own spoiled one way a row,
# with a ctest that lists a fixed set of tests, and passes the sound one.
# Usage: readme_check_test.sh
set -euo pipefail
here=$(realpath "$(dirname "$0")")
# shellcheck source=../test_lib.sh
source "$here/../test_lib.sh"
make_work_dir

# The registration check, on a tests/README of its own, with a ctest that
# lists a fixed set of tests, each "NAME LABEL".
mkdir -p "$work/checkout/tests" "$work/bin"
cat >"$work/bin/ctest" <<'CTEST'
#!/usr/bin/env bash
# ctest --preset P -N [-R REGEX] [-L REGEX]...: counts the tests in
# $REGISTERED that match every REGEX; --print-labels lists their labels.
tests=$(cat "$REGISTERED")
while [ $# -gt 0 ]; do
    case $1 in
    -R) tests=$(awk -v re="$2" '$1 ~ re' <<<"$tests"); shift ;;
    -L) tests=$(awk -v re="$2" '$2 ~ re' <<<"$tests"); shift ;;
    --print-labels) echo "All Labels:"; awk '{ print "  " $2 }' <<<"$tests" | sort -u; exit ;;
    esac
    shift
done
echo "Total Tests: $(grep -c . <<<"$tests" || true)"
CTEST
chmod +x "$work/bin/ctest"
printf '%s\n' "cli.cases/a cli" "cli.cases/b cli" "image.counts.one image" "fault.x fault" >"$work/registered"
# registration NAME WANT_STATUS WANT_LINE README_TEXT [ARGS...]: with ARGS
# in place of the preset (--build DIR CTEST, as the release suite runs it).
registration() {
    local got status=0 args=("${@:5}")
    [ ${#args[@]} -gt 0 ] || args=(release)
    printf '%s\n' "$4" >"$work/checkout/tests/README.md"
    got=$(cd "$work/checkout" && PATH=$work/bin:$PATH REGISTERED=$work/registered \
        "$here/readme_check.sh" "${args[@]}" 2>&1) || status=$?
    [ "$status" = "$2" ] || problem "registration, $1: status $status, not $2: $got"
    grep -qxF -- "$3" <<<"$got" || problem "registration, $1: no line '$3' in: $got"
}
good_readme='| label | what | where | run by |
|---|---|---|---|
| `cli` | options | `cli_test.cpp` | release |
| `image`, `fault` | images | `image_test.cpp` | release |
| `dist` | downloads | `dist/` | dist |
`cli.cases/a` and `image.counts.one` are tests.
```sh
ctest --preset release -L cli
ctest --preset release -R '"'"'^image\.'"'"'   # one label
```'
registration "all registered" 0 \
    "registered in release: 4 labels, 2 named tests, 2 ctest lines; 0 checks, each beside its self-test" "$good_readme"
registration "a label release runs with no test" 1 "FAIL: label zig has no test, though the table says release runs it" \
    "$good_readme
| \`zig\` | zig | \`zig/\` | release |"
registration "a label not in the table" 1 "FAIL: label fault is not in tests/README.md's table" \
    "${good_readme/, \`fault\`/}"
registration "a named test not registered" 1 "FAIL: cli.cases/gone is not registered" \
    "$good_readme
\`cli.cases/gone\` went."
registration "a ctest line that selects nothing" 1 \
    "FAIL: ctest --preset release -R '^image\\.nothing' selects no test" "$good_readme
ctest --preset release -R '^image\\.nothing'"
mkdir "$work/stand-in-build"
registration "all registered, listed from a build" 0 \
    "registered in the build in $work/stand-in-build: 4 labels, 2 named tests, 2 ctest lines; 0 checks, each beside its self-test" \
    "$good_readme" --build "$work/stand-in-build" "$work/bin/ctest"
registration "a named test not registered, listed from a build" 1 "FAIL: cli.cases/gone is not registered" \
    "$good_readme
\`cli.cases/gone\` went." --build "$work/stand-in-build" "$work/bin/ctest"
# The naming rule: a check with its self-test beside it passes (what a
# build tree holds is not the checkout's); one without, or a self-test
# without its check, fails.
mkdir -p "$work/checkout/sub" "$work/checkout/build/x"
touch "$work/checkout/sub/sound_check.sh" "$work/checkout/sub/sound_check_test.sh" \
    "$work/checkout/build/x/built_check.sh"
registration "a check beside its self-test" 0 \
    "registered in release: 4 labels, 2 named tests, 2 ctest lines; 1 checks, each beside its self-test" "$good_readme"
touch "$work/checkout/sub/alone_check.cmake"
registration "a check without its self-test" 1 \
    "FAIL: sub/alone_check.cmake is a check, but no alone_check_test.* is beside it" "$good_readme"
rm "$work/checkout/sub/alone_check.cmake"
touch "$work/checkout/orphan_check_test.sh"
registration "a self-test without its check" 1 \
    "FAIL: orphan_check_test.sh is a self-test, but no orphan_check.* is beside it" "$good_readme"

finish "README check: fails on a label with no test, a label not in the table, a test not registered, a ctest line that selects nothing, a check without its self-test or a self-test without its check"
