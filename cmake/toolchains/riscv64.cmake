# Debian riscv64 with its cross compiler and multiarch packages.
set(CMAKE_SYSTEM_PROCESSOR riscv64)
set(TM_CROSS_TRIPLET riscv64-linux-gnu)
set(TM_CROSS_MULTIARCH riscv64-linux-gnu)
set(TM_CROSS_EMULATOR qemu-riscv64)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
