# Debian ppc64el: 64-bit POWER, little-endian, long double IBM double-double in Debian 12's GCC (so the software Extended).
set(CMAKE_SYSTEM_PROCESSOR ppc64le)
set(TM_CROSS_TRIPLET powerpc64le-linux-gnu)
set(TM_CROSS_MULTIARCH powerpc64le-linux-gnu)
set(TM_CROSS_EMULATOR qemu-ppc64le)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
