#!/bin/sh
# Builds a release and makes the Debian package out/tallymancer_<version>_<arch>.deb:
# the two programs, their man pages, raysweep's desktop entry and icons, the
# copyright and changelog; Depends is computed from the shared libraries the
# programs link. Then lintian checks it and the package is unpacked into a
# scratch root, where its tm4 must answer --version.
set -eu
cd "$(dirname "$0")/.."
scripts/setup.sh package

package=tallymancer
version=4.00-1
maintainer="Tallymancer developers <tallymancer@example.org>"
architecture=$(dpkg --print-architecture)
deb="out/${package}_${version}_${architecture}.deb"

# Debian's hardening flags (fortify, stack protector, relro, now, PIE), as a
# Debian build would give them.
export DEB_BUILD_MAINT_OPTIONS="hardening=+all"
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTM_E2E=OFF \
  -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" >/dev/null
cmake --build build-release --target tm4 raysweep raysweep_icons

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
stage="$work/stage"
DESTDIR="$stage" cmake --install build-release --prefix /usr --strip >/dev/null

# What Debian's own strip step also removes: the compiler's notes.
strip --remove-section=.comment --remove-section=.note "$stage/usr/bin/tm4" "$stage/usr/bin/raysweep"

# Man pages and the changelog compressed as Debian wants: gzip -9, no name
# or time stamp inside.
gzip -9n "$stage/usr/share/man/man1/tm4.1" "$stage/usr/share/man/man6/raysweep.6"
doc="$stage/usr/share/doc/$package"
mkdir -p "$doc"
gzip -9nc dist/changelog.Debian >"$doc/changelog.Debian.gz"

# The copyright file in Debian's machine-readable format, its licence text
# the LICENSE file's own.
{
  echo "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/"
  echo "Upstream-Name: $package"
  echo "Upstream-Contact: $maintainer"
  echo
  echo "Files: *"
  grep '^Copyright (c)' LICENSE | sed 's/^Copyright (c) /Copyright: /'
  echo "License: MIT"
  sed -n '/^Permission is hereby granted/,$p' LICENSE | sed 's/^$/./; s/^/ /'
} >"$doc/copyright"

# Depends from the libraries the programs link, as dpkg-shlibdeps finds
# them (it wants a debian/control to read, even an almost empty one).
mkdir -p "$work/shlibs/debian"
printf 'Source: %s\n\nPackage: %s\nArchitecture: any\n' "$package" "$package" \
  >"$work/shlibs/debian/control"
depends=$(cd "$work/shlibs" &&
  dpkg-shlibdeps -O "-e$stage/usr/bin/tm4" "-e$stage/usr/bin/raysweep" 2>/dev/null |
  sed -n 's/^shlibs:Depends=//p')
case "$depends" in
  *libsdl2*) ;;
  *) echo "package: Depends '$depends' lacks SDL2" >&2; exit 1 ;;
esac

find "$stage" -type d -exec chmod 0755 {} +
find "$stage" -type f -exec chmod 0644 {} +
chmod 0755 "$stage/usr/bin/tm4" "$stage/usr/bin/raysweep"

mkdir -p "$stage/DEBIAN"
(cd "$stage" && find usr -type f -exec md5sum {} + | LC_ALL=C sort -k 2) >"$stage/DEBIAN/md5sums"
chmod 0644 "$stage/DEBIAN/md5sums"
installed_size=$(du -sk --exclude=DEBIAN "$stage" | cut -f1)
cat >"$stage/DEBIAN/control" <<CONTROL
Package: $package
Version: $version
Architecture: $architecture
Maintainer: $maintainer
Installed-Size: $installed_size
Depends: $depends
Section: math
Priority: optional
Description: full-screen number tool and colour wipes for the terminal
 tm4 (Tallymancer 4.00) is a keyboard-driven number tool on an 80 x 25
 colour text screen: enter one number with a line editor and read its
 absolute value, whole parts, logarithm and exponential, its hexadecimal
 and octal forms, its square root as a radical and its powers, and its
 sine, cosine, tangent and arctangent.
 .
 raysweep paints a 640 x 200, 16-colour screen with colour wipes until the
 space bar is pressed, in a desktop window or, without a desktop, in the
 terminal.
CONTROL
chmod 0644 "$stage/DEBIAN/control"

mkdir -p out
rm -f "$deb"
dpkg-deb --root-owner-group -Zxz --build "$stage" "$deb" >/dev/null
echo "package: $deb"

echo "package: lintian"
lintian --fail-on error "$deb"

# The package as dpkg unpacks it, and its tm4 run from there.
root="$work/root"
dpkg -x "$deb" "$root"
answer=$("$root/usr/bin/tm4" --version </dev/null | head -n 1)
if [ "$answer" != "tm4 4.00" ]; then
  echo "package: the unpacked tm4 --version says '$answer'" >&2
  exit 1
fi
echo "package: unpacked into a scratch root, tm4 --version says '$answer'"
