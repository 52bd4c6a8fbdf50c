#!/bin/sh
# Checks the binary packages that scripts/package.sh made: what each holds
# and where (tm4 in /usr/bin, raysweep in /usr/games with its menu entry and
# icons of at most 16 KB), that tm4 brings no desktop library (apt's plan
# for a machine with nothing installed), and, as root, that both install
# into a scratch root with dpkg, run from there (raysweep as its menu entry
# starts it) and leave nothing behind once purged.
#   check_packages.sh OUT_DIR
set -eu
out=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
failed=0
fail() { echo "package check: $*" >&2; failed=1; }

tm4_deb=$(ls "$out"/tm4_*.deb)
raysweep_deb=$(ls "$out"/raysweep_*.deb)

# The files of each package, without the directories.
files_of() { dpkg-deb --fsys-tarfile "$1" | tar -t | grep -v '/$' | sed 's|^\./||' | LC_ALL=C sort; }

expect_files() {
  deb=$1
  expected=$2
  found=$(files_of "$deb")
  if [ "$found" != "$expected" ]; then
    fail "${deb##*/} holds other files than expected:"
    printf '%s\n' "$expected" >"$work/expected"
    printf '%s\n' "$found" >"$work/found"
    diff -u "$work/expected" "$work/found" >&2 || true
  fi
}

expect_files "$tm4_deb" "usr/bin/tm4
usr/share/doc/tm4/changelog.gz
usr/share/doc/tm4/copyright
usr/share/lintian/overrides/tm4
usr/share/man/man1/tm4.1.gz"

expect_files "$raysweep_deb" "usr/games/raysweep
usr/share/applications/raysweep.desktop
usr/share/doc/raysweep/changelog.gz
usr/share/doc/raysweep/copyright
usr/share/icons/hicolor/128x128/apps/raysweep.png
usr/share/icons/hicolor/256x256/apps/raysweep.png
usr/share/icons/hicolor/48x48/apps/raysweep.png
usr/share/icons/hicolor/64x64/apps/raysweep.png
usr/share/man/man6/raysweep.6.gz"

[ "$(dpkg-deb -f "$tm4_deb" Section)" = math ] || fail "tm4's Section is not math"
[ "$(dpkg-deb -f "$raysweep_deb" Section)" = games ] || fail "raysweep's Section is not games"

# tm4 runs on a server: its Depends and Recommends (which apt installs by
# default) name no desktop library; SDL is only suggested, for the tone.
tm4_depends=$(dpkg-deb -f "$tm4_deb" Depends)
case "$tm4_depends" in
  *sdl* | *x11* | *wayland* | *asound* | *pulse*) fail "tm4 depends on a desktop library: $tm4_depends" ;;
esac
case "$(dpkg-deb -f "$tm4_deb" Recommends)" in
  *sdl* | *x11* | *wayland* | *asound* | *pulse*) fail "tm4 recommends a desktop library" ;;
esac
case "$(dpkg-deb -f "$tm4_deb" Suggests)" in
  *libsdl2-2.0-0*) ;;
  *) fail "tm4 does not suggest SDL's runtime library for its tone" ;;
esac
case "$(dpkg-deb -f "$raysweep_deb" Depends)" in
  *libsdl2-2.0-0*) ;;
  *) fail "raysweep does not depend on SDL for its window" ;;
esac

# What apt would install with tm4 on a machine with nothing installed (an
# empty package status), recommendations included as by default: no desktop
# library.
: >"$work/empty-status"
apt-get -s -o Dir::State::status="$work/empty-status" -o APT::Install-Recommends=true \
  install "$(realpath "$tm4_deb")" >"$work/apt-tm4" 2>&1 ||
  fail "apt cannot install tm4: $(tail -n 3 "$work/apt-tm4")"
if grep '^Inst ' "$work/apt-tm4" | grep -Eq 'libsdl|libx11|libwayland|libasound|libpulse|libgbm|libdrm'; then
  fail "installing tm4 brings a desktop library: $(grep '^Inst ' "$work/apt-tm4" | cut -d' ' -f2 | tr '\n' ' ')"
fi
grep -q '^Inst tm4 ' "$work/apt-tm4" || fail "apt's plan does not install tm4"

# Each icon a PNG of its directory's size, compressed: at most 16 KB.
dpkg-deb -x "$raysweep_deb" "$work/raysweep"
for size in 48 64 128 256; do
  icon="$work/raysweep/usr/share/icons/hicolor/${size}x${size}/apps/raysweep.png"
  [ -f "$icon" ] || continue
  bytes=$(stat -c %s "$icon")
  [ "$bytes" -le 16384 ] || fail "the ${size}x${size} icon is $bytes bytes, over 16 KB"
done
desktop="$work/raysweep/usr/share/applications/raysweep.desktop"
grep -qx 'Exec=/usr/games/raysweep' "$desktop" || fail "the menu entry does not start /usr/games/raysweep"
report=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate failed"
[ -z "$report" ] || fail "desktop-file-validate: $report"

if [ "$(id -u)" -ne 0 ]; then
  echo "package check: not root: the install into a scratch root is left out" >&2
else
  # dpkg itself, on a scratch root with a database of its own (the C and
  # C++ runtime the programs need are this machine's).
  root="$work/root"
  admin="$work/admin"
  mkdir -p "$root" "$admin/info" "$admin/updates" "$admin/triggers"
  : >"$admin/status"
  : >"$admin/available"
  scratch_dpkg() {
    dpkg --root="$root" --admindir="$admin" --log=/dev/null --force-depends --force-script-chrootless "$@"
  }
  scratch_dpkg -i "$tm4_deb" "$raysweep_deb" >"$work/dpkg-install" 2>&1 ||
    fail "dpkg cannot install the packages: $(tail -n 5 "$work/dpkg-install")"
  version=$("$root/usr/bin/tm4" --version </dev/null | head -n 1)
  [ "$version" = "tm4 (Tallymancer) 4.00" ] || fail "the installed tm4 --version says '$version'"
  [ -x "$root/usr/games/raysweep" ] || fail "raysweep is not in /usr/games"
  [ ! -e "$root/usr/bin/raysweep" ] || fail "raysweep is in /usr/bin too"
  # The menu entry's command, run from the scratch root.
  exec_line=$(sed -n 's/^Exec=//p' "$root/usr/share/applications/raysweep.desktop")
  answer=$("$root$exec_line" --version </dev/null | head -n 1)
  case "$answer" in
    "raysweep (Tallymancer) "*) ;;
    *) fail "the menu entry's command '$exec_line' answers '$answer'" ;;
  esac

  scratch_dpkg --purge tm4 raysweep >"$work/dpkg-purge" 2>&1 ||
    fail "dpkg cannot purge the packages: $(tail -n 5 "$work/dpkg-purge")"
  left=$(cd "$root" && find . -mindepth 1 | LC_ALL=C sort)
  [ -z "$left" ] || fail "left behind after purging both: $(echo "$left" | tr '\n' ' ')"
fi

[ $failed -eq 0 ] && echo "package check: contents, dependencies, icons, menu entry, install and purge are right"
exit $failed
