# SPDX-License-Identifier: MIT
# Shared by the toolchain files beside it: a Debian cross compiler for
# BLANKVOL_TRIPLET, its libraries under /usr/BLANKVOL_TRIPLET, and, unless
# the target runs natively, qemu-user for BLANKVOL_QEMU to run what is built
# (the tests, GoogleTest's discovery and the tool under test).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${BLANKVOL_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${BLANKVOL_TRIPLET}-g++)
set(CMAKE_FIND_ROOT_PATH /usr/${BLANKVOL_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
if(BLANKVOL_QEMU)
    set(CMAKE_CROSSCOMPILING_EMULATOR qemu-${BLANKVOL_QEMU} -L /usr/${BLANKVOL_TRIPLET})
endif()
