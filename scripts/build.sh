#!/bin/sh
# Configures and builds the release tree in build/: everything (tm4,
# raysweep, tests, benchmarks), or only the targets named.
#   build.sh [TARGET...]
set -eu
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
if [ $# -eq 0 ]; then
  cmake --build build
else
  cmake --build build --target "$@"
fi
