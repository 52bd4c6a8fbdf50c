#!/bin/sh
# Sets up, builds and passes every test: the programs built with parts of
# the test tools hidden (scripts/check-build-alone.sh), the unit and
# end-to-end tests of the release build (the web page's test in headless
# Chromium among them), then the unit tests again under AddressSanitizer and
# UndefinedBehaviorSanitizer, then a short run of every fuzz target (when a
# clang with libFuzzer is there; scripts/setup.sh installs clang-16).
# The tests are asked for explicitly, whatever an earlier configure left in
# the cache, and a run that finds no test fails.
set -eu
cd "$(dirname "$0")/.."
scripts/setup.sh test web
scripts/check-build-alone.sh
scripts/build.sh -DBUILD_TESTING=ON -DTM_E2E=ON -DTM_FUZZ=OFF -DTM_SANITIZE=OFF
# The web page, for its test in headless Chromium.
scripts/web.sh
ctest --test-dir build --output-on-failure --no-tests=error -j "$(nproc)"

TM_BUILD_DIR=build-sanitize scripts/build.sh -DCMAKE_BUILD_TYPE=Debug -DBUILD_TESTING=ON \
  -DTM_SANITIZE=ON -DTM_E2E=OFF -DTM_FUZZ=OFF unit_tests
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-sanitize --output-on-failure --no-tests=error -j "$(nproc)"

if command -v clang++-16 >/dev/null 2>&1 || command -v clang++-19 >/dev/null 2>&1; then
  fuzz/run.sh 20
else
  echo "test: no clang with libFuzzer; the fuzz targets were not run" >&2
fi
