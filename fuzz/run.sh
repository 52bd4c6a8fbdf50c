#!/bin/sh
# Builds the parse_number fuzz target with clang (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) and runs it for the given number of seconds
# (default 60) on the given number of workers (default 1). Needs a clang with
# std::source_location (15 or later; Debian: clang-16 libclang-rt-16-dev).
# The corpus, the logs and any crash input stay in build-fuzz/.
#   fuzz/run.sh [seconds] [workers]
set -eu
cd "$(dirname "$0")/.."
seconds=${1:-60}
workers=${2:-1}
out=build-fuzz
compiler=${CXX_FUZZ:-$(command -v clang++-19 || command -v clang++-16 || command -v clang++-15 || echo clang++)}
mkdir -p "$out/corpus"
"$compiler" -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -I. \
  fuzz/parse_number_fuzz.cpp numeric/number_parse.cpp base/stop.cpp base/text.cpp \
  -o "$out/parse_number_fuzz"
# Seeds: the shapes the parser knows.
for seed in "12" "  -1.5e3" "1 2 3" "&H1F" "&o17" "&17" "5%" "1E400%" "1D-2!" ".5#" "&HFFFF%" \
            "1234567890123456789012e-330"; do
  printf '%s' "$seed" > "$out/corpus/seed-$(printf '%s' "$seed" | od -An -tx1 | tr -d ' \n')"
done
cd "$out"
exec ./parse_number_fuzz corpus -max_len=255 -max_total_time="$seconds" \
  -jobs="$workers" -workers="$workers" -artifact_prefix=./
