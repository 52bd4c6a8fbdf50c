#!/bin/sh
# Installs the Debian packages of the groups named, when missing, after
# saying in one line which ones it installs:
#   run      building and running the two programs (scripts/run-tm4.sh)
#   test     the run set and the tools the tests, benchmarks, fuzz targets and
#            screenshots use (scripts/test.sh; the default)
#   package  the run set and the tools that make and check the Debian packages
#            (scripts/package.sh)
#   web      emscripten, Chromium and node for the web page and its test,
#            and the native compiler and zlib that draw its icons
#            (scripts/web.sh; scripts/test.sh adds it)
#   terminals  the run set and what scripts/terminals.sh needs: the test tools
#            terminal_matrix is built with, the X server tools and every
#            terminal emulator it runs the programs in
#   pristine  what scripts/pristine.sh needs: debootstrap
#   cross    the cross compilers for arm64, armhf, i386, s390x, ppc64el and
#            riscv64, qemu-user and what scripts/cross.sh extracts packages
#            and makes chroots with (it installs each architecture's
#            libraries itself)
#   setup.sh [group...]
set -eu

run_set="g++ cmake ninja-build pkg-config libsdl2-dev libx11-dev zlib1g-dev libncurses-dev"

[ $# -eq 0 ] && set -- test
packages=""
for group in "$@"; do
  case "$group" in
    run) packages="$packages $run_set" ;;
    test) packages="$packages $run_set git googletest libgtest-dev libgmock-dev libbenchmark-dev libvterm-dev libncurses-dev xvfb x11-apps x11-utils xdotool openbox xterm imagemagick fonts-dejavu-core mandoc desktop-file-utils clang-16 libclang-rt-16-dev tmux screen ncurses-term locales kitty-terminfo python3-gi gir1.2-vte-2.91 libsixel-bin chafa" ;;
    package) packages="$packages $run_set build-essential dpkg-dev debhelper lintian git desktop-file-utils" ;;
    web) packages="$packages emscripten chromium nodejs $(command -v npm >/dev/null 2>&1 || echo npm) cmake ninja-build g++ pkg-config zlib1g-dev" ;;
    terminals) packages="$packages $run_set googletest libgtest-dev libbenchmark-dev libvterm-dev xvfb x11-apps x11-utils xdotool openbox imagemagick \
      fonts-dejavu-core libgl1-mesa-dri xterm stterm rxvt-unicode screen tmux kitty alacritty mlterm konsole \
      gnome-terminal dbus-daemon xfce4-terminal terminology zutty qterminal mosh" ;;
    pristine) packages="$packages debootstrap git" ;;
    cross) packages="$packages $run_set crossbuild-essential-arm64 crossbuild-essential-armhf crossbuild-essential-i386 \
      crossbuild-essential-s390x crossbuild-essential-ppc64el g++-riscv64-linux-gnu qemu-user qemu-user-static \
      binfmt-support mmdebstrap arch-test" ;;
    *) echo "setup: unknown group '$group' (run, test, package, web, terminals, pristine, cross)" >&2; exit 2 ;;
  esac
done
# The test set runs the quick part of scripts/terminals.sh: st and urxvt too.
case " $* " in *" test "*) packages="$packages stterm rxvt-unicode" ;; esac

missing=""
for package in $(printf '%s\n' $packages | sort -u); do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $package"
  fi
done

if [ -n "$missing" ]; then
  echo "setup: installing for $*:$missing"
  if [ "$(id -u)" -eq 0 ]; then
    sudo=""
  else
    sudo="sudo"
  fi
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 update -qq
  # shellcheck disable=SC2086
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends $missing
fi
