# Shared by the toolchain files beside it: a Debian cross build with the
# cross compiler ${TM_CROSS_TRIPLET}-g++ (package g++-${TM_CROSS_TRIPLET},
# crossbuild-essential-ARCH) against the multiarch libraries of
# /usr/lib/${TM_CROSS_MULTIARCH} (libsdl2-dev:ARCH and the rest, which
# scripts/cross.sh installs). Programs built for the target run under
# ${TM_CROSS_EMULATOR} (qemu-user) at build and test time, where it is set.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${TM_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${TM_CROSS_TRIPLET}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${TM_CROSS_MULTIARCH})

# Headers and libraries from the target's multiarch folders and the cross
# compiler's own; programs (pkg-config, the host's tools) from the host.
# With TM_CROSS_SYSROOT (a folder of the target's packages extracted,
# where apt cannot install them beside the host's: scripts/cross.sh) all of
# them from there instead, and the target's programs run with its loader.
set(TM_CROSS_SYSROOT "" CACHE PATH "the target's packages extracted, instead of its multiarch packages")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TM_CROSS_SYSROOT)
if(TM_CROSS_SYSROOT)
  set(CMAKE_SYSROOT ${TM_CROSS_SYSROOT})
  set(CMAKE_FIND_ROOT_PATH ${TM_CROSS_SYSROOT})
  set(ENV{PKG_CONFIG_SYSROOT_DIR} ${TM_CROSS_SYSROOT})
  set(ENV{PKG_CONFIG_LIBDIR}
      ${TM_CROSS_SYSROOT}/usr/lib/${TM_CROSS_MULTIARCH}/pkgconfig:${TM_CROSS_SYSROOT}/usr/share/pkgconfig)
  if(TM_CROSS_EMULATOR)
    set(TM_CROSS_EMULATOR ${TM_CROSS_EMULATOR} -L ${TM_CROSS_SYSROOT})
  endif()
else()
  set(CMAKE_FIND_ROOT_PATH /usr/${TM_CROSS_TRIPLET} /)
  set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/${TM_CROSS_MULTIARCH}/pkgconfig:/usr/share/pkgconfig)
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(ENV{PKG_CONFIG_PATH} "")

if(TM_CROSS_EMULATOR)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TM_CROSS_EMULATOR})
endif()
