# SPDX-License-Identifier: MIT
# armhf, built with Debian's cross compiler and run under qemu-arm.
set(CMAKE_SYSTEM_PROCESSOR arm)
set(BLANKVOL_TRIPLET arm-linux-gnueabihf)
set(BLANKVOL_QEMU arm)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
