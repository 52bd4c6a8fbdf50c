#!/bin/sh
# Sets up, builds and runs tm4 in this terminal.
set -eu
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh >/dev/null
exec build/tm4
