#!/bin/sh
# Configures and builds the release tree in build/ (tm4, raysweep, tests, benchmarks).
set -eu
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build
