# SPDX-License-Identifier: MIT
# 64-bit Windows, built with Debian's mingw-w64 (g++-mingw-w64-x86-64-win32)
# and linked statically, so blankvol.exe needs only DLLs every Windows has
# (KERNEL32.dll, msvcrt.dll). The win32 thread model: the tool has no
# threads, and that model needs no libwinpthread. The tests stay Linux
# programs and run the tool through wine (tests/platform/windows.cmake).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(BLANKVOL_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${BLANKVOL_TRIPLET}-gcc-win32)
set(CMAKE_CXX_COMPILER ${BLANKVOL_TRIPLET}-g++-win32)
set(CMAKE_RC_COMPILER ${BLANKVOL_TRIPLET}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${BLANKVOL_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
