# SPDX-License-Identifier: MIT
# s390x (big-endian), built with Debian's cross compiler and run under qemu-s390x.
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(BLANKVOL_TRIPLET s390x-linux-gnu)
set(BLANKVOL_QEMU s390x)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
