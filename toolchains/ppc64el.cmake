# SPDX-License-Identifier: MIT
# ppc64el, built with Debian's cross compiler and run under qemu-ppc64le.
set(CMAKE_SYSTEM_PROCESSOR ppc64le)
set(BLANKVOL_TRIPLET powerpc64le-linux-gnu)
set(BLANKVOL_QEMU ppc64le)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
