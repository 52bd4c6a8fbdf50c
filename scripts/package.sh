#!/bin/sh
# Makes the Debian source package (tallymancer) and the binary packages tm4
# and raysweep in out/, with dpkg-buildpackage from debian/, then checks them
# with lintian (no error, no warning that is not overridden with a reason)
# and installs and removes them in a scratch root (tests/install/check_packages.sh).
# The source is a copy of the checkout's files (tracked, and new ones not
# ignored) in a scratch folder, so that no build tree goes into it.
#   package.sh           the packages in out/, checked
#   package.sh --twice   also builds them again from another path and fails
#                        unless every .deb is the same byte for byte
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
# results land next to the copy, as dpkg-buildpackage leaves them.
build_in() {
  tree="$1/$source_name-$version"
  mkdir -p "$tree"
  git ls-files -z --cached --others --exclude-standard |
    xargs -0 sh -c 'for file; do [ -e "$file" ] && printf "%s\0" "$file"; done' sh |
    tar --null --no-recursion -T - -cf - | tar -xf - -C "$tree"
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
  # Another path of another length: nothing of the build's place may show.
  build_in "$work/second-build-elsewhere"
  same=true
  for deb in out/*.deb out/*.ddeb; do
    [ -f "$deb" ] || continue
    if cmp -s "$deb" "$work/second-build-elsewhere/${deb##*/}"; then
      echo "package: reproducible: ${deb##*/}"
    else
      echo "package: ${deb##*/} differs between the two builds" >&2
      same=false
    fi
  done
  $same || exit 1
fi
