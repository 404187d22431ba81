# SPDX-License-Identifier: MIT
# macOS on x86_64, compiled and linked with zig against its macOS libSystem
# stubs; nothing can run it here.
set(CMAKE_SYSTEM_NAME Darwin)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
# The oldest macOS that the pinned zig builds for: below 11.0 it has no C
# headers, and with no version it targets 11.7.
set(BLANKVOL_ZIG_TARGET x86_64-macos.11.0)
include(${CMAKE_CURRENT_LIST_DIR}/zig.cmake)
# Only installs rewrite macOS install names, and nothing is installed from here.
find_program(CMAKE_INSTALL_NAME_TOOL true)
