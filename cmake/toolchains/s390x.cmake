# Debian s390x: IBM Z, big-endian, long double IEEE binary128 (so the software Extended).
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(TM_CROSS_TRIPLET s390x-linux-gnu)
set(TM_CROSS_MULTIARCH s390x-linux-gnu)
set(TM_CROSS_EMULATOR qemu-s390x)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
