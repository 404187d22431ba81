# SPDX-License-Identifier: MIT
# Windows on arm64, compiled and linked with zig against its mingw-w64 C
# runtime; nothing can run it here, so it is only built, and its tests are
# not configured.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ARM64)
set(BLANKVOL_ZIG_TARGET aarch64-windows-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/zig.cmake)
# The manifest resource: LLVM's windres writes arm64 objects (Debian's llvm).
find_program(CMAKE_RC_COMPILER NAMES llvm-windres llvm-windres-14 REQUIRED)
set(CMAKE_RC_FLAGS_INIT --target=aarch64-w64-mingw32)
