#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Without GoogleTest the tool still builds, configuring says why no test was
# built in one line, and a test run fails with that reason and how to mend
# it, rather than finding no test, and ends with that remedy right above
# its verdict; under CI, and in the package's build,
# which declare GoogleTest, configuring fails instead.
# Usage: no_googletest_test.sh SOURCE_DIR VERSION
set -euo pipefail
# shellcheck source=../test_lib.sh
source "$(dirname "$0")/../test_lib.sh"

source_dir=$1
version=$2
make_work_dir

# configure DIR [VAR=VALUE...]: configures with GoogleTest hidden from
# find_package; CI and BLANKVOL_REQUIRE_TOOLS unset unless given.
configure() {
    local dir=$1
    shift
    env -u CI -u BLANKVOL_REQUIRE_TOOLS "$@" cmake -S "$source_dir" -B "$work/$dir" \
        -DCMAKE_BUILD_TYPE=Release -DBLANKVOL_PACKAGE_TEST=OFF -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON \
        >"$work/$dir.log" 2>&1
}

notice="blankvol: tests not built: GoogleTest is missing (Debian package libgtest-dev)"
configure plain || fail "configuring without GoogleTest failed: $(cat "$work/plain.log")"
# (A word, not part of one: a path may hold "autopkgtest".)
said=$(grep -E '(^|[^A-Za-z])(GoogleTest|GTest|gtest)' "$work/plain.log" || true)
[ "$said" = "$notice" ] || problem "configuring says"$'\n'"$said"$'\n'"not"$'\n'"$notice"
cmake --build "$work/plain" -j "$(nproc)" >"$work/build.log" 2>&1 ||
    fail "the tool does not build without GoogleTest: $(tail -n 20 "$work/build.log")"
[ "$("$work/plain/blankvol" --version 2>&1)" = "blankvol version $version" ] || problem "the tool built is not blankvol $version"
status=0
got=$(cd "$work/plain" && env -u CI ctest --output-on-failure 2>&1) || status=$?
[ "$status" != 0 ] || problem "a test run without GoogleTest passes"
grep -qx 'GoogleTest is missing, so no test was built: apt-get install libgtest-dev, then configure again' \
    <<<"$got" || problem "a test run does not say what is missing: $got"
! grep -q 'No tests were found' <<<"$got" || problem "a test run finds no test: $got"
# What CTest writes on standard output ends with the remedy and the verdict.
ending=$(cd "$work/plain" && env -u CI ctest --output-junit Testing/junit.xml 2>/dev/null | tail -n 2) || true
want_ending="  suite.googletest_is_installed: GoogleTest is missing, so no test was built: apt-get install libgtest-dev, then configure again
0 passed, 1 failed, 0 skipped"
[ "$ending" = "$want_ending" ] || problem "a test run ends"$'\n'"$ending"$'\n'"not"$'\n'"$want_ending"

for setting in CI=true BLANKVOL_REQUIRE_TOOLS=1; do
    dir=required-${setting%%=*}
    if configure "$dir" "$setting"; then
        problem "with $setting, configuring without GoogleTest succeeds"
    else
        grep -q 'GoogleTest is missing (Debian package libgtest-dev)' "$work/$dir.log" ||
            problem "with $setting, configuring fails without saying why: $(cat "$work/$dir.log")"
    fi
done

finish "without GoogleTest: the tool builds, one line says why no test, the run fails saying so; required under CI and the package"
