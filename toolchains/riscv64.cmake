# SPDX-License-Identifier: MIT
# 64-bit RISC-V (riscv64), built with Debian's cross compiler and run under
# qemu-riscv64.
set(CMAKE_SYSTEM_PROCESSOR riscv64)
set(BLANKVOL_TRIPLET riscv64-linux-gnu)
set(BLANKVOL_QEMU riscv64)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
