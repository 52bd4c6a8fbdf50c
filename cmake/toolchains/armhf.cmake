# Debian armhf with its cross compiler and multiarch packages.
set(CMAKE_SYSTEM_PROCESSOR arm)
set(TM_CROSS_TRIPLET arm-linux-gnueabihf)
set(TM_CROSS_MULTIARCH arm-linux-gnueabihf)
set(TM_CROSS_EMULATOR qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
