# Debian s390x with its cross compiler and multiarch packages.
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(TM_CROSS_TRIPLET s390x-linux-gnu)
set(TM_CROSS_MULTIARCH s390x-linux-gnu)
set(TM_CROSS_EMULATOR qemu-s390x)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
