# SPDX-License-Identifier: MIT
# 32-bit x86, built with Debian's i686 cross compiler and run natively: the
# amd64 kernel runs it, with the cross C library's own loader. (Under
# user-mode emulation a 32-bit program gets the emulator's 64-bit file
# calls, which would hide a missing large-file build.)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(BLANKVOL_TRIPLET i686-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
# A download's static PIE takes neither: with a loader named it would ask
# for one, and its own start code crashes on an rpath.
if(NOT BLANKVOL_ARCHIVE_BUILD)
    set(CMAKE_EXE_LINKER_FLAGS_INIT
        "-Wl,--dynamic-linker=/usr/${BLANKVOL_TRIPLET}/lib/ld-linux.so.2 -Wl,-rpath,/usr/${BLANKVOL_TRIPLET}/lib")
endif()
