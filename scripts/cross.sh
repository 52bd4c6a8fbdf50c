#!/bin/sh
# Builds tm4, raysweep and their tests for another Debian architecture with
# Debian's cross compiler, in build-ARCH/, and runs them under qemu-user
# (i386 natively): the unit tests, the digits probe against this machine's
# own build (the x87's display texts, the native Extended's bits), and the
# icons compared byte for byte with the native build's.
#   cross.sh ARCH [--programs] [--build-only] [--e2e] [--package]
#                 [--package-in-chroot] [--chroot]
#     ARCH          arm64, armhf, i386, s390x, ppc64el or riscv64
#     --programs    build only the programs and the digits probe, and run
#                   only the probe (CI's quick look at an architecture)
#     --build-only  build, run nothing
#     --e2e         also build and run the end-to-end tests, under qemu-user
#                   through binfmt_misc (their programs start programs)
#     --package     also the Debian packages, with dpkg-buildpackage -a ARCH,
#                   in out/ARCH/, linted and shown with dpkg-deb -I; where
#                   ARCH's libraries are not installed as packages (the
#                   sysroot, riscv64), as --package-in-chroot does instead
#     --package-in-chroot
#                   only the Debian packages, built natively by
#                   dpkg-buildpackage in an ARCH system made with mmdebstrap
#                   (its programs, the compiler too, run by qemu-user: slow),
#                   Debian 12's, or for riscv64 Debian 13's (the first with
#                   riscv64); into out/ARCH/, linted and shown like --package
#     --chroot      also install tm4's package into a chroot of ARCH made
#                   with mmdebstrap, run through qemu-user, and there run the
#                   example of tm4(1) in tmux: the Roots screen of 8
# The libraries come from Debian's multiarch packages (libsdl2-dev:ARCH and
# the rest, installed beside the host's); where apt cannot install them
# beside the host's (a security update of libc6 built for amd64 and not
# yet for ARCH), they are extracted with mmdebstrap into build-ARCH-sysroot/
# and the build uses that as its sysroot (no package then). Debian 12 has no
# riscv64 packages at all: there the core and the digits probe alone.
# Such an architecture's packages are built in an emulated ARCH system.
set -eu
cd "$(dirname "$0")/.."
[ $# -ge 1 ] || { echo "usage: cross.sh ARCH [--programs] [--build-only] [--e2e] [--package] [--package-in-chroot] [--chroot]" >&2; exit 2; }
arch=$1
shift
build_only=false
programs_only=false
e2e=false
package=false
package_in_chroot=false
chroot_check=false
for option in "$@"; do
  case "$option" in
    --build-only) build_only=true ;;
    --programs) programs_only=true ;;
    --e2e) e2e=true ;;
    --package) package=true ;;
    --package-in-chroot) package_in_chroot=true ;;
    --chroot) chroot_check=true; package=true ;;
    *) echo "cross: unknown option '$option'" >&2; exit 2 ;;
  esac
done

multiarch=""
emulator=""
case "$arch" in
  arm64) triplet=aarch64-linux-gnu; emulator=qemu-aarch64 ;;
  armhf) triplet=arm-linux-gnueabihf; emulator=qemu-arm ;;
  i386) triplet=i686-linux-gnu; multiarch=i386-linux-gnu ;;
  s390x) triplet=s390x-linux-gnu; emulator=qemu-s390x ;;
  ppc64el) triplet=powerpc64le-linux-gnu; emulator=qemu-ppc64le ;;
  riscv64) triplet=riscv64-linux-gnu; emulator=qemu-riscv64 ;;
  *) echo "cross: no such architecture here: '$arch' (arm64 armhf i386 s390x ppc64el riscv64)" >&2; exit 2 ;;
esac
multiarch=${multiarch:-$triplet}
build=build-$arch
sysroot=""
start=$(date +%s)
jobs=$(nproc)

if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
apt_get() {
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 "$@"
}

# Copies the checkout's files (tracked, and new ones not ignored) into the
# folder given as the source tree dpkg-buildpackage expects, as
# scripts/package.sh does; prints the tree's path.
source_tree() {
  tree="$1/$(dpkg-parsechangelog -S Source)-$(dpkg-parsechangelog -S Version)"
  mkdir -p "$tree"
  git ls-files -z --cached --others --exclude-standard |
    xargs -0 sh -c 'for file; do [ -e "$file" ] && printf "%s\0" "$file"; done' sh |
    tar --null --no-recursion -T - -cf - | tar -xf - -C "$tree"
  echo "$tree"
}

# The packages dpkg-buildpackage left in the folder given, into out/ARCH/,
# shown and linted with this machine's lintian.
package_results() {
  mkdir -p "out/$arch"
  rm -f "out/$arch"/*
  for file in "$1"/*; do
    [ -f "$file" ] && [ "${file##*/}" != build.log ] && cp "$file" "out/$arch/"
  done
  for deb in "out/$arch"/*.deb; do
    echo "cross: $deb:"
    dpkg-deb -I "$deb" | grep -E '^ (Package|Architecture|Depends|Suggests|Installed-Size):' | sed 's/^/cross:  /'
  done
  echo "cross: lintian --pedantic -I out/$arch/*.changes"
  lintian --pedantic -I --fail-on error,warning "out/$arch"/*.changes
}

# The packages built natively in a throwaway ARCH system: mmdebstrap makes
# it (build-essential with the buildd variant, then the Build-Depends of
# debian/control through apt-get build-dep), every program in it run by
# qemu-user through binfmt_misc, and dpkg-buildpackage runs there as it
# would on an ARCH machine. Debian 12 for every architecture it has; Debian
# 13 for riscv64, which Debian 12 has not.
package_in_system() {
  scripts/setup.sh package >/dev/null
  suite=$(. /etc/os-release && echo "$VERSION_CODENAME")
  [ "$arch" != riscv64 ] || suite=trixie
  [ -z "$emulator" ] || $sudo update-binfmts --enable "$emulator" >/dev/null 2>&1 || true
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT INT TERM
  tree=$(source_tree "$work")
  name=${tree##*/}
  echo "cross: $arch packages: dpkg-buildpackage in an emulated $arch Debian ($suite), log in $work/build.log"
  packaging_start=$(date +%s)
  # The system itself is discarded (/dev/null): only the hooks' results,
  # copied out into the scratch folder, are kept.
  if ! $sudo mmdebstrap --mode=root --variant=buildd --architectures="$arch" \
      --customize-hook="mkdir -p \"\$1/build\" && cp -a '$tree' \"\$1/build/\"" \
      --customize-hook="chroot \"\$1\" apt-get build-dep -y -q '/build/$name'" \
      --customize-hook="chroot \"\$1\" env DEB_BUILD_OPTIONS=parallel=$jobs sh -c 'cd /build/$name && dpkg-buildpackage -b -us -uc'" \
      --customize-hook="chroot \"\$1\" sh -c 'dpkg -l gcc-12 gcc-14 libc6 2>/dev/null | grep ^ii' || true" \
      --customize-hook="cp \"\$1\"/build/*.deb \"\$1\"/build/*.changes \"\$1\"/build/*.buildinfo '$work/'" \
      "$suite" /dev/null >"$work/build.log" 2>&1; then
    tail -n 40 "$work/build.log" >&2
    echo "cross: $arch: the emulated package build failed" >&2
    exit 1
  fi
  grep '^ii' "$work/build.log" | awk '{ print "cross: " arch " built with " $2 " " $3 }' arch="$arch"
  echo "cross: $arch packages built in $(( $(date +%s) - packaging_start )) s"
  package_results "$work"
}

scripts/setup.sh cross

if $package_in_chroot; then
  package_in_system
  echo "cross: $arch done in $(( $(date +%s) - start )) s"
  exit 0
fi

# The libraries the programs and the tests link, as ARCH's packages.
libraries="libsdl2-dev libx11-dev zlib1g-dev libncurses-dev libgtest-dev libgmock-dev libbenchmark-dev libvterm-dev"
# The accuracy tests' quadruple precision, where GCC has it.
case "$arch" in i386|ppc64el) libraries="$libraries libquadmath0" ;; esac
libraries_installed() {
  for library in $libraries; do
    dpkg-query -W -f='${Status}' "$library:$arch" 2>/dev/null | grep -q "install ok installed" || return 1
  done
}
mode=multiarch
if [ "$arch" = riscv64 ]; then
  mode=core
elif ! libraries_installed; then
  if ! { dpkg --print-architecture; dpkg --print-foreign-architectures; } | grep -qx "$arch"; then
    echo "cross: adding the architecture $arch to dpkg"
    $sudo dpkg --add-architecture "$arch"
    apt_get update -qq
  fi
  with_arch=$(for library in $libraries; do printf '%s:%s ' "$library" "$arch"; done)
  echo "cross: installing $with_arch"
  # shellcheck disable=SC2086
  if ! apt_get install -y -qq --no-install-recommends $with_arch >"$build.apt.log" 2>&1; then
    grep -E '^ [^ ].*: Depends:|^E:' "$build.apt.log" | head -n 5 >&2 || true
    echo "cross: apt cannot install $arch's libraries beside this machine's (above); extracting them into $build-sysroot/ instead" >&2
    mode=sysroot
  fi
  rm -f "$build.apt.log"
fi
if [ "$mode" = sysroot ]; then
  sysroot=$(pwd)/$build-sysroot
  if [ ! -f "$sysroot/.complete" ]; then
    rm -rf "$sysroot"
    codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
    # libc-bin for ARCH's own C.UTF-8 locale: the host's files are in the
    # host's byte order.
    # shellcheck disable=SC2086
    $sudo mmdebstrap --quiet --mode=root --variant=extract --architectures="$arch" \
      --include="$(echo $libraries libstdc++-12-dev libc-bin | tr ' ' ',')" "$codename" "$sysroot"
    # qemu-user looks for every file in the sysroot first: the devices,
    # /proc and the scratch folders must be the host's.
    $sudo rm -rf "$sysroot/dev" "$sysroot/proc" "$sysroot/sys" "$sysroot/run" "$sysroot/tmp" "$sysroot/var/tmp"
    touch "$sysroot/.complete"
  fi
fi

# Where ARCH's programs find their loader and libraries under qemu-user.
case "$mode" in
  multiarch) ld_prefix=/ ;;
  sysroot) ld_prefix=$sysroot ;;
  core) ld_prefix=/usr/$triplet ;;
esac
echo "cross: $arch with $triplet-g++, libraries: $mode${sysroot:+ ($sysroot)}"
if [ "$mode" = core ]; then
  # The core layers need only the C++ library: the digits probe's project.
  cmake -S tests/digits/wasm -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_TOOLCHAIN_FILE="$(pwd)/cmake/toolchains/$arch.cmake" >/dev/null
  cmake --build "$build" -j "$jobs" --target digits_probe
else
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_TOOLCHAIN_FILE="$(pwd)/cmake/toolchains/$arch.cmake" ${sysroot:+-DTM_CROSS_SYSROOT="$sysroot"} >/dev/null
  # The programs, their icons and the tests; no benchmarks.
  targets="tm4 raysweep digits_probe"
  $programs_only || targets="$targets raysweep_icons unit_tests"
  ! $e2e || targets="$targets e2e_tests"
  # shellcheck disable=SC2086
  cmake --build "$build" -j "$jobs" --target $targets
fi
echo "cross: $arch built in $(( $(date +%s) - start )) s"

run() {
  if [ -n "$emulator" ]; then
    QEMU_LD_PREFIX=$ld_prefix $emulator "$@"
  else
    "$@"
  fi
}
echo "cross: $arch evaluates with: $(run "$build/digits_probe" about | tr '\n' ';')"

failed=0
if ! $build_only; then
  # This machine's own build, for the digits and the icons to compare with.
  scripts/build.sh -DBUILD_TESTING=ON -DTM_E2E=ON digits_probe digits_probe_software raysweep_icons >/dev/null

  if [ "$mode" != core ] && ! $programs_only; then
    echo "cross: $arch unit tests"
    if run "$build/unit_tests" --gtest_brief=1 >"$build/unit_tests.log" 2>&1; then
      tail -n 3 "$build/unit_tests.log" | sed "s/^/cross: $arch: /"
    else
      cat "$build/unit_tests.log" >&2
      echo "cross: $arch: unit tests FAILED" >&2
      failed=1
    fi
    # The icons, drawn by ARCH's render_icon and deflated by ARCH's zlib.
    for icon in build/icons/*/raysweep.png; do
      size=${icon#build/icons/}
      if cmp -s "$icon" "$build/icons/$size"; then
        echo "cross: $arch: icon $size the same bytes as this machine's"
      else
        echo "cross: $arch: icon $size differs from this machine's" >&2
        failed=1
      fi
    done
  fi

  echo "cross: $arch digits probe against this machine's"
  if ! sh tests/digits/run.sh --against "env QEMU_LD_PREFIX=$ld_prefix ${emulator} $build/digits_probe" \
      build/digits_probe build/digits_probe_software - 20000 2000 20261224 "$jobs"; then
    echo "cross: $arch: digits FAILED" >&2
    failed=1
  fi

  if $e2e && [ "$mode" != core ]; then
    # The programs the tests start are ARCH's: the kernel hands them to
    # qemu-user when binfmt_misc knows the format (qemu-user-static's).
    if [ -n "$emulator" ]; then
      $sudo update-binfmts --enable "$emulator" >/dev/null 2>&1 || true
    fi
    # Under emulation these measure the emulator: the resident memory of
    # tm4 is qemu's with it, the sweeps' pace is the emulated CPU's, and 200
    # stops and resumes in quick succession race qemu-user's own handling of
    # them (one run in two fails even on arm64; natively it never does).
    skipped="HostileInput.APasteBehindTm4sSizeNoticeIsBounded:Tm4OnAHugeTerminal.PaintsABoundedAreaAndRuns"
    skipped="$skipped:RaysweepInATerminal.OverASlowLinkTheSweepsKeepTheirPace"
    skipped="$skipped:Probe.SuspendAndResumeInQuickSuccessionLeaveTheProgramWorking"
    # For a 32-bit program qemu-user reserves the whole 4 GiB address
    # space at its start, beyond the prlimit --as these tests run under.
    [ "$arch" != armhf ] || skipped="$skipped:RaysweepInATerminal.AHugePixelSizeKeepsMemoryBounded:Tm4OnAHugeTerminal.*"
    # A big-endian C library cannot read the Latin-1 locale this machine's
    # localedef writes (in its own byte order) for the test.
    [ "$arch" != s390x ] || skipped="$skipped:Tm4InALatin1Locale.DrawsTheFramesWithTheLineDrawingSet"
    # In a sysroot SDL's library lies elsewhere than the path the program
    # sees, so the test cannot hide it with a bind mount.
    [ "$mode" != sysroot ] || skipped="$skipped:Tone.WithoutSdlsLibraryTm4RunsAndRingsTheBellForTheTone"
    filter="*"
    if [ -n "$emulator" ]; then
      echo "cross: $arch: not run under emulation: $skipped"
      filter="-$skipped"
    fi
    scripts/setup.sh test >/dev/null
    echo "cross: $arch end-to-end tests"
    if run "$build/e2e_tests" --gtest_brief=1 --gtest_filter="$filter" \
        >"$build/e2e_tests.log" 2>&1; then
      tail -n 3 "$build/e2e_tests.log" | sed "s/^/cross: $arch: /"
    else
      cat "$build/e2e_tests.log" >&2
      echo "cross: $arch: end-to-end tests FAILED" >&2
      failed=1
    fi
  fi
fi

if $package && [ "$mode" != multiarch ]; then
  echo "cross: $arch: $arch's libraries are not installed as packages here ($mode), which dpkg-buildpackage -a $arch needs: building in an emulated $arch system instead"
  package_in_system
elif $package; then
  scripts/setup.sh package >/dev/null
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT INT TERM
  tree=$(source_tree "$work")
  echo "cross: $arch packages: dpkg-buildpackage -a $arch"
  (cd "$tree" && DEB_BUILD_OPTIONS="parallel=$jobs" dpkg-buildpackage -a "$arch" -b -us -uc >"$work/build.log" 2>&1) || {
    tail -n 40 "$work/build.log" >&2
    echo "cross: $arch: dpkg-buildpackage failed" >&2
    exit 1
  }
  package_results "$work"
fi

if $chroot_check; then
  # A minimal ARCH system with tm4's package installed by its own dpkg,
  # every program in it run by qemu-user through binfmt_misc.
  [ -z "$emulator" ] || $sudo update-binfmts --enable "$emulator" >/dev/null 2>&1 || true
  root=$(mktemp -d)
  trap 'rm -rf "$root" ${work:+"$work"}' EXIT INT TERM
  codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
  # riscv64's package is Debian 13's (made by --package-in-chroot).
  [ "$arch" != riscv64 ] || codename=trixie
  $sudo mmdebstrap --quiet --mode=root --variant=minbase --architectures="$arch" \
    "$codename" "$root/system"
  cp "out/$arch"/tm4_*.deb "$root/system/tmp/"
  $sudo chroot "$root/system" sh -c 'dpkg -i /tmp/tm4_*.deb && dpkg -s tm4 | grep -E "^(Status|Architecture|Version):"' |
    sed "s/^/cross: $arch chroot: /"
  echo "cross: $arch chroot: uname -m there: $($sudo chroot "$root/system" uname -m)"
  # The example of tm4(1) with its screen in tmux: the keys from a pipe,
  # the Roots screen read off the pane before the last two keys quit.
  scripts/setup.sh test >/dev/null
  session=cross-$arch-$$
  tmux -L "$session" new-session -d -s "$session" -x 80 -y 25 \
    "(printf ' i8\\rr'; sleep 8; printf 'qy') | $sudo chroot '$root/system' env TERM=screen tm4; echo \"status \$?\" >'$root/status'; sleep 30"
  sleep 6
  tmux -L "$session" capture-pane -p -t "$session" >"$root/screen"
  sleep 6
  tmux -L "$session" kill-server 2>/dev/null || true
  sed "s/^/cross: $arch chroot: | /" "$root/screen"
  echo "cross: $arch chroot: tm4 ended with $(cat "$root/status" 2>/dev/null || echo 'no status')"
  if ! grep -q "2.828427" "$root/screen" || [ "$(cat "$root/status" 2>/dev/null)" != "status 0" ]; then
    echo "cross: $arch chroot: tm4 did not show the roots of 8 and end with status 0" >&2
    failed=1
  fi
fi

echo "cross: $arch done in $(( $(date +%s) - start )) s"
exit "$failed"
