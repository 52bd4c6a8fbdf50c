#!/bin/sh
# Installs the Debian packages that building, testing and making the README's
# screenshots need, when missing; with "package" also those that making the
# Debian package needs.
#   setup.sh [package]
set -eu

packages="g++ cmake ninja-build pkg-config git \
  googletest libgtest-dev libgmock-dev libbenchmark-dev \
  libsdl2-dev libx11-dev libvterm-dev zlib1g-dev libncurses-dev xvfb x11-apps x11-utils xdotool openbox \
  xterm imagemagick fonts-dejavu-core \
  mandoc desktop-file-utils clang-16 libclang-rt-16-dev tmux"
for extra in "$@"; do
  case "$extra" in
    package) packages="$packages dpkg-dev lintian" ;;
    *) echo "setup: unknown group '$extra' (package)" >&2; exit 2 ;;
  esac
done

missing=""
for package in $packages; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $package"
  fi
done

if [ -n "$missing" ]; then
  echo "setup: installing$missing"
  if [ "$(id -u)" -eq 0 ]; then
    sudo=""
  else
    sudo="sudo"
  fi
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 update -qq
  # shellcheck disable=SC2086
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends $missing
fi
