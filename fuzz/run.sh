#!/bin/sh
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) in build-fuzz/ and runs each named target
# (default: all of them) from its seed corpus in fuzz/corpus/, side by side.
#   fuzz/run.sh [seconds] [target...]       each target for that long (default 60)
#   FUZZ_RUNS=10000000 fuzz/run.sh 0 tool   a number of executions instead
#   FUZZ_WORKERS=2 ...                      processes per target, sharing its
#                                           corpus (FUZZ_RUNS is their total)
# Needs a clang with std::source_location (15 or later; Debian: clang-16
# libclang-rt-16-dev). The growing corpora, the logs and any crash input stay
# in build-fuzz/ (or $FUZZ_BUILD); a run that finds a fault ends this script
# with status 1.
set -eu
cd "$(dirname "$0")/.."
seconds=${1:-60}
[ $# -gt 0 ] && shift
targets=${*:-key_decoder line_editor parse_number tool}
workers=${FUZZ_WORKERS:-1}
out=${FUZZ_BUILD:-build-fuzz}
compiler=${CXX_FUZZ:-$(command -v clang++-19 || command -v clang++-16 || command -v clang++-15 || echo clang++)}

cmake -S . -B "$out" -G Ninja -DCMAKE_CXX_COMPILER="$compiler" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTM_FUZZ=ON >/dev/null
set --
for target in $targets; do set -- "$@" "${target}_fuzz"; done
cmake --build "$out" --target "$@"

# The stack of every frame need not be kept for use after return (most of a
# run's time otherwise), nor a deep allocation history.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_stack_use_after_return=0:malloc_context_size=8}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"
limit="-max_total_time=$seconds"
[ -n "${FUZZ_RUNS:-}" ] && limit="-runs=$(( (FUZZ_RUNS + workers - 1) / workers ))"

pids=""
for target in $targets; do
  corpus="$out/corpus/$target"
  mkdir -p "$corpus" "$out/artifacts/$target"
  cp -n fuzz/corpus/"$target"/* "$corpus"/ 2>/dev/null || true
  # parse_number takes at most a line of the editor's 255 characters; a
  # thousand keys reach every state of an entry.
  case $target in
    parse_number) max_len=255 ;;
    line_editor) max_len=1024 ;;
    *) max_len=4096 ;;
  esac
  worker=1
  while [ "$worker" -le "$workers" ]; do
    "$out/${target}_fuzz" "$corpus" "$limit" -max_len="$max_len" -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$out/artifacts/$target/" \
      >"$out/$target.$worker.log" 2>&1 &
    pids="$pids $!:$target.$worker"
    worker=$((worker + 1))
  done
done

status=0
passed=0
failed=0
for entry in $pids; do
  pid=${entry%%:*}
  run=${entry#*:}
  if wait "$pid"; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$out/$run.log")
    echo "fuzz: $run passed, $runs executions"
    passed=$((passed + 1))
  else
    echo "fuzz: $run FAILED; see $out/$run.log and $out/artifacts/${run%.*}/" >&2
    tail -n 40 "$out/$run.log" >&2
    status=1
    failed=$((failed + 1))
  fi
done
echo "fuzz: $passed passed, $failed failed"
exit $status
