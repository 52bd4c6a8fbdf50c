# Debian ppc64el with its cross compiler and multiarch packages.
set(CMAKE_SYSTEM_PROCESSOR ppc64le)
set(TM_CROSS_TRIPLET powerpc64le-linux-gnu)
set(TM_CROSS_MULTIARCH powerpc64le-linux-gnu)
set(TM_CROSS_EMULATOR qemu-ppc64le)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
