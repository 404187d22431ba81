# SPDX-License-Identifier: MIT
# 32-bit ARM with soft-float calls (armel), built with Debian's cross
# compiler and run under qemu-arm.
set(CMAKE_SYSTEM_PROCESSOR arm)
set(BLANKVOL_TRIPLET arm-linux-gnueabi)
set(BLANKVOL_QEMU arm)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
