#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# windows_exe_check.sh fails on programs spoiled for it, each built here
# with mingw-w64 from a few lines of C: another import, no manifest, a
# second resource, other manifest bytes, the manifest under another ID, a
# window program, another architecture, a manifest without long paths. A
# program made as blankvol.exe is must pass it.
# Usage: windows_exe_check_test.sh MANIFEST
set -euo pipefail
# shellcheck source=../test_lib.sh
source "$(dirname "$0")/../test_lib.sh"
# None of these is a build dependency of the package.
optional_commands gcc-mingw-w64-x86-64-win32 x86_64-w64-mingw32-gcc-win32 \
    -- binutils-mingw-w64-x86-64 x86_64-w64-mingw32-windres \
    -- file file -- llvm llvm-objdump llvm-readobj -- python3 python3

here=$(realpath "$(dirname "$0")")
manifest=$(realpath "$1")
make_work_dir
cd "$work"
cp "$manifest" blankvol.manifest
printf '%s\n' '#include <stdio.h>' 'int main(void) { puts("x"); return 0; }' >plain.c
printf '%s\n' '#include <windows.h>' \
    'int main(void) { return MessageBoxA(NULL, "x", "x", MB_OK); }' >window-call.c
# A copy of the manifest one byte longer, and one without long paths.
{ cat "$manifest"; echo; } >longer.manifest
grep -vF '<ws2:longPathAware>true</ws2:longPathAware>' "$manifest" >short-paths.manifest

# built NAME SOURCE RC-LINES [GCC-FLAGS...]: NAME.exe from SOURCE, with the
# resources RC-LINES name (none when empty).
built() {
    local name=$1 source=$2 rc=$3 objects=()
    shift 3
    if [ -n "$rc" ]; then
        printf '%s\n' "$rc" >"$name.rc"
        x86_64-w64-mingw32-windres "$name.rc" -O coff -o "$name.res"
        objects+=("$name.res")
    fi
    x86_64-w64-mingw32-gcc-win32 -O2 -s -static "$@" -o "$name.exe" "$source" "${objects[@]}"
}
# spoiled NAME ARCH MANIFEST MESSAGE: windows_exe_check.sh fails NAME.exe,
# judged as ARCH against MANIFEST, with MESSAGE among its lines.
spoiled() {
    judged_by "$1" "$4" "$here/windows_exe_check.sh" "$1.exe" "$2" "$3"
}

built as-shipped plain.c '1 24 "blankvol.manifest"'
"$here/windows_exe_check.sh" as-shipped.exe x86-64 blankvol.manifest >as-shipped.log 2>&1 ||
    problem "a program made as blankvol.exe fails: $(cat as-shipped.log)"

built extra-import window-call.c '1 24 "blankvol.manifest"' -luser32
spoiled extra-import x86-64 blankvol.manifest "imports KERNEL32.dll USER32.dll msvcrt.dll , not only"
built no-manifest plain.c ''
spoiled no-manifest x86-64 blankvol.manifest "holds no manifest resource"
built two-resources plain.c '1 24 "blankvol.manifest"'$'\n''2 10 "plain.c"'
spoiled two-resources x86-64 blankvol.manifest "does not hold exactly one resource"
built other-bytes plain.c '1 24 "longer.manifest"'
spoiled other-bytes x86-64 blankvol.manifest "the embedded manifest is not blankvol.manifest byte for byte"
built other-id plain.c '2 24 "blankvol.manifest"'
spoiled other-id x86-64 blankvol.manifest "the manifest is not resource 1"
built window plain.c '1 24 "blankvol.manifest"' -mwindows
spoiled window x86-64 blankvol.manifest "is no x86-64 Windows console program"
spoiled as-shipped Aarch64 blankvol.manifest "is no Aarch64 Windows console program"
built short-paths plain.c '1 24 "short-paths.manifest"'
spoiled short-paths x86-64 short-paths.manifest \
    "the manifest does not declare <ws2:longPathAware>true</ws2:longPathAware>"

finish "exe checks: each fails on a program spoiled for it; one made as blankvol.exe passes"
