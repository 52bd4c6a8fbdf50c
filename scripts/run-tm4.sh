#!/bin/sh
# Sets up, builds the two programs (showing the build's progress) and runs
# tm4 in this terminal.
set -eu
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh tm4 raysweep
exec build/tm4
