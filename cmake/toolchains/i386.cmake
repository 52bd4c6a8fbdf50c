# Debian i386: 32-bit x86, long double the x87's 80-bit format (so the x87
# evaluates, as on x86-64). The kernel runs its programs natively: no
# emulator.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(TM_CROSS_TRIPLET i686-linux-gnu)
set(TM_CROSS_MULTIARCH i386-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
