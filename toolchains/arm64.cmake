# SPDX-License-Identifier: MIT
# arm64, built with Debian's cross compiler and run under qemu-aarch64.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(BLANKVOL_TRIPLET aarch64-linux-gnu)
set(BLANKVOL_QEMU aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
