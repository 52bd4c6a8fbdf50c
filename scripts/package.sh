#!/bin/sh
# Makes the Debian source package (tallymancer) and the binary packages tm4
# and raysweep in out/, with dpkg-buildpackage from debian/, then checks them
# with lintian (no error, no warning that is not overridden with a reason)
# and installs and removes them in a scratch root (tests/install/check_packages.sh).
# The source is a copy of the checkout's files (tracked, and new ones not
# ignored) in a scratch folder, so that no build tree goes into it.
#   package.sh           the packages in out/, checked
#   package.sh --twice   also builds them again from another path under
#                        another umask and fails unless the .dsc, the source
#                        tarball and every .deb are the same byte for byte
set -eu
cd "$(dirname "$0")/.."
twice=false
case "${1:-}" in
  "") ;;
  --twice) twice=true ;;
  *) echo "package: unknown argument '$1' (--twice)" >&2; exit 2 ;;
esac
scripts/setup.sh package

source_name=$(dpkg-parsechangelog -S Source)
version=$(dpkg-parsechangelog -S Version)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM

# Builds the packages from a copy of the checkout in the folder given; the
# results land next to the copy, as dpkg-buildpackage leaves them. The
# copy's modes are those of a checkout under umask 022 whatever the builder's
# umask or its checkout's: folders and executables 755, other files 644, so
# that the source tarball, and with it the .dsc, is the same from any builder.
build_in() {
  tree="$1/$source_name-$version"
  mkdir -p "$tree"
  git ls-files -z --cached --others --exclude-standard |
    xargs -0 sh -c 'for file; do [ -e "$file" ] && printf "%s\0" "$file"; done' sh |
    tar --null --no-recursion -T - -cf - | tar --no-same-permissions -xf - -C "$tree"
  find "$tree" -type d -exec chmod 755 {} +
  find "$tree" -type f -perm /111 -exec chmod 755 {} +
  find "$tree" -type f ! -perm /111 -exec chmod 644 {} +
  echo "package: building in $tree"
  (cd "$tree" && dpkg-buildpackage -us -uc >"$1/build.log" 2>&1) || {
    tail -n 40 "$1/build.log" >&2
    echo "package: dpkg-buildpackage failed (whole log above, last lines)" >&2
    exit 1
  }
}

build_in "$work/first"
mkdir -p out
rm -f out/*.deb out/*.ddeb out/*.dsc out/*.tar.* out/*.changes out/*.buildinfo
for file in "$work/first"/*; do
  [ -f "$file" ] && [ "${file##*/}" != build.log ] && cp "$file" out/
done
ls out
changes=$(ls out/*.changes)

echo "package: lintian --pedantic -I $changes"
lintian --pedantic -I --fail-on error,warning "$changes"

sh tests/install/check_packages.sh out

if $twice; then
  # Another path of another length, and another umask (077 unless this one
  # is already that): neither the build's place nor the builder's umask may
  # show in the source package or the binary ones.
  if [ "$(umask)" = 0077 ] || [ "$(umask)" = 077 ]; then second_umask=022; else second_umask=077; fi
  echo "package: the second build under umask $second_umask (the first: $(umask))"
  (umask "$second_umask" && build_in "$work/second-build-elsewhere")
  same=true
  for file in out/*.dsc out/*.tar.* out/*.deb out/*.ddeb; do
    [ -f "$file" ] || continue
    if cmp -s "$file" "$work/second-build-elsewhere/${file##*/}"; then
      echo "package: reproducible: ${file##*/}"
    else
      echo "package: ${file##*/} differs between the two builds" >&2
      same=false
    fi
  done
  $same || exit 1
fi
