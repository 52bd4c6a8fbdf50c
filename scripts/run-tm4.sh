#!/bin/sh
# Installs what building and running needs (the run set of scripts/setup.sh,
# named before it is installed), builds the two programs (showing the build's
# progress) and runs tm4 in this terminal.
set -eu
cd "$(dirname "$0")/.."
scripts/setup.sh run
scripts/build.sh tm4 raysweep
exec build/tm4
