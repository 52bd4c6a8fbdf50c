#!/bin/sh
# Configures and builds the release tree in build/: everything (tm4,
# raysweep and, where their tools are installed, the tests and benchmarks),
# or only the targets named. -D settings go to the configure first (as
# scripts/test.sh asks for the tests with -DBUILD_TESTING=ON). The configure
# is quiet when it passes; when it fails, CMake's own output is shown.
# TM_BUILD_DIR names another build folder.
#   build.sh [-DNAME=VALUE...] [TARGET...]
set -eu
cd "$(dirname "$0")/.."
build=${TM_BUILD_DIR:-build}
settings=""
while [ $# -gt 0 ]; do
  case "$1" in
    -D*) settings="$settings $1"; shift ;;
    *) break ;;
  esac
done
mkdir -p "$build"
log="$build/configure.log"
# shellcheck disable=SC2086
if ! cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $settings >"$log" 2>&1; then
  cat "$log" >&2
  echo "build: the configure of $build failed (CMake's output above, also in $log)" >&2
  exit 1
fi
if [ $# -eq 0 ]; then
  cmake --build "$build"
else
  cmake --build "$build" --target "$@"
fi
