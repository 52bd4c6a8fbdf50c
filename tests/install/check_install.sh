#!/bin/sh
# Installs the build into a scratch root and checks what a user gets: the
# programs in bin/, the man pages in man1 and man6 (mandoc lint clean), the
# desktop entry (desktop-file-validate clean, no terminal) and the icons in
# the hicolor theme; nothing else, no test or benchmark.
#   check_install.sh BUILD_DIR
set -eu
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
root=$work/root
failed=0
fail() { echo "install check: $*" >&2; failed=1; }

DESTDIR="$root" cmake --install "$build" --prefix /usr >/dev/null

expected="usr/bin/raysweep
usr/bin/tm4
usr/share/applications/raysweep.desktop
usr/share/icons/hicolor/128x128/apps/raysweep.png
usr/share/icons/hicolor/256x256/apps/raysweep.png
usr/share/icons/hicolor/48x48/apps/raysweep.png
usr/share/icons/hicolor/64x64/apps/raysweep.png
usr/share/man/man1/tm4.1
usr/share/man/man6/raysweep.6"
found=$(cd "$root" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
if [ "$found" != "$expected" ]; then
  fail "installed files differ from the layout:"
  printf '%s\n' "$expected" >"$work/expected"
  printf '%s\n' "$found" >"$work/found"
  diff -u "$work/expected" "$work/found" >&2 || true
fi

for program in tm4 raysweep; do
  [ -x "$root/usr/bin/$program" ] || fail "$program is not executable"
done
version=$("$root/usr/bin/tm4" --version </dev/null | head -n 1)
[ "$version" = "tm4 (Tallymancer) 4.00" ] || fail "installed tm4 --version says '$version'"

for page in "$root/usr/share/man/man1/tm4.1" "$root/usr/share/man/man6/raysweep.6"; do
  lint=$(mandoc -Tlint -W warning "$page" 2>&1) || true
  [ -z "$lint" ] || fail "mandoc lint: $lint"
  name=$(basename "$page")
  title=$(echo "${name%.*}" | tr '[:lower:]' '[:upper:]')
  head -n 1 "$page" | grep -q "^\.TH $title ${name##*.} " || fail "$name is not headed $title(${name##*.})"
done

desktop="$root/usr/share/applications/raysweep.desktop"
report=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate failed"
[ -z "$report" ] || fail "desktop-file-validate: $report"
grep -qx 'Terminal=false' "$desktop" || fail "the desktop entry does not say Terminal=false"
grep -qx 'Exec=raysweep' "$desktop" || fail "the desktop entry does not start raysweep"
grep -qx 'Icon=raysweep' "$desktop" || fail "the desktop entry does not name the icon"

# Each icon is a PNG of its directory's size (the signature, then the
# IHDR chunk with width and height as big-endian numbers), compressed.
for size in 48 64 128 256; do
  icon="$root/usr/share/icons/hicolor/${size}x${size}/apps/raysweep.png"
  [ -f "$icon" ] || continue
  signature=$(od -An -tx1 -N8 "$icon" | tr -d ' \n')
  [ "$signature" = 89504e470d0a1a0a ] || fail "$icon is not a PNG"
  width=$(od -An -tu4 --endian=big -j16 -N4 "$icon" | tr -d ' ')
  height=$(od -An -tu4 --endian=big -j20 -N4 "$icon" | tr -d ' ')
  [ "$width" = "$size" ] && [ "$height" = "$size" ] ||
    fail "$icon is ${width}x${height}, not ${size}x${size}"
  bytes=$(stat -c %s "$icon")
  [ "$bytes" -le 16384 ] || fail "$icon is $bytes bytes, over 16 KB: not compressed"
done

[ $failed -eq 0 ] && echo "install check: the layout, man pages, desktop entry and icons are right"
exit $failed
