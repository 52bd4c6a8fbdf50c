# Debian arm64 with its cross compiler and multiarch packages.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(TM_CROSS_TRIPLET aarch64-linux-gnu)
set(TM_CROSS_MULTIARCH aarch64-linux-gnu)
set(TM_CROSS_EMULATOR qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
