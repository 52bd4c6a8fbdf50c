# Debian i386: 32-bit x86. The kernel runs its programs natively: the
# "emulator" that runs the build's own tools (render_icon) is env.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(TM_CROSS_TRIPLET i686-linux-gnu)
set(TM_CROSS_MULTIARCH i386-linux-gnu)
set(TM_CROSS_EMULATOR env)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
