#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A Windows build is what Windows runs as intended: a console program of
# the right architecture, importing only DLLs every Windows has (the C++
# runtime is linked in), with the application manifest built in byte for
# byte as its one resource (long paths, asInvoker, the supported systems).
# Read back with LLVM's tools, which know every PE architecture.
# Usage: windows_exe_check.sh EXE ARCH MANIFEST    (ARCH: x86-64 or Aarch64)
set -euo pipefail
# shellcheck source=../test_lib.sh
source "$(dirname "$0")/../test_lib.sh"

exe=$1 arch=$2 manifest=$3
require_commands file file -- llvm llvm-objdump llvm-readobj -- python3 python3

type=$(file -b "$exe")
# file(1) says "(stripped to external PDB)" of an exe with no symbols.
[[ $type =~ ^PE32\+\ executable\ \(console\)\ $arch(\ \(stripped\ to\ external\ PDB\))?,\ for\ MS\ Windows ]] ||
    problem "$exe is no $arch Windows console program: $type"

imports=$(llvm-objdump -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p' | sort | tr '\n' ' ')
[ "$imports" = "KERNEL32.dll msvcrt.dll " ] ||
    problem "$exe imports $imports, not only KERNEL32.dll and msvcrt.dll"

resources=$(llvm-readobj --coff-resources "$exe")
[ "$(grep -c 'Total Number of Resources: 1$' <<<"$resources")" -eq 1 ] ||
    problem "$exe does not hold exactly one resource"
grep -q 'Type: MANIFEST (ID 24)' <<<"$resources" || problem "$exe holds no manifest resource"
grep -q 'Name: (ID 1)' <<<"$resources" ||
    problem "the manifest is not resource 1, the one Windows reads for a program"
# The data as the dump shows it, each line "OFFSET: HEX HEX HEX HEX  |TEXT|".
embedded=$(sed -n '/^ *Data (/,/^ *)/p' <<<"$resources" | sed -n 's/^ *[0-9A-F]*: \([0-9A-F ]*\)|.*/\1/p' |
    tr -d ' \n')
source_hex=$(od -An -v -tx1 "$manifest" | tr -d ' \n' | tr a-f A-F)
[ -n "$embedded" ] && [ "$embedded" = "$source_hex" ] ||
    problem "the embedded manifest is not $manifest byte for byte"
for setting in '<ws2:longPathAware>true</ws2:longPathAware>' \
    '<requestedExecutionLevel level="asInvoker" uiAccess="false"/>' \
    '<supportedOS Id="{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"/>'; do
    grep -qF "$setting" "$manifest" || problem "the manifest does not declare $setting"
done

finish "$exe: $type; imports $imports"
echo "its manifest, as read back from the exe:"
python3 -c 'import sys; sys.stdout.write(bytes.fromhex(sys.argv[1]).decode())' "$embedded"
