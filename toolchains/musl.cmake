# SPDX-License-Identifier: MIT
# x86_64 with musl, the C library of Alpine and most small containers: the
# tool and the tests built statically with zig, run natively.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(BLANKVOL_ZIG_TARGET x86_64-linux-musl)
include(${CMAKE_CURRENT_LIST_DIR}/zig.cmake)
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
