#!/bin/sh
# The same digits natively and in WebAssembly: builds the digits probe with
# emscripten, runs it under node and natively on the same numbered random
# operands and entries, and fails on any difference.
#   run.sh NATIVE_PROBE SOFTWARE_PROBE WASM_BUILD_DIR OPERANDS ENTRIES [SEED [JOBS]]
# NATIVE_PROBE evaluates with the x87's long double, SOFTWARE_PROBE with the
# software Extended natively, the WebAssembly probe with Extended as well.
#  - the display texts of every operation and every result screen are the
#    same in all three;
#  - the WebAssembly results have the same bits as the native Extended ones;
#  - the correctly rounded operations have the same bits as the x87's;
#  - for the functions the C library computes (sin, cos, tan, atan, log,
#    exp), case by case, how many results differ in their bits from the
#    x87's is counted and printed: their display texts may not differ.
# OPERANDS cases for each operation, ENTRIES entries through the screens,
# split into JOBS ranges run side by side. Exit status 77 (skipped) where
# emscripten or node is missing.
#
#   run.sh --against 'COMMAND' NATIVE SOFTWARE - OPERANDS ENTRIES [SEED [JOBS]]
# compares a probe built for another architecture (COMMAND runs it, under
# qemu-user say) in the WebAssembly probe's place: its bits must be those
# of the native Extended where it evaluates with Extended, those of the x87
# for the correctly rounded operations where it evaluates with an x87 too.
set -eu
third_command=""
if [ "${1:-}" = "--against" ]; then
  third_command=$2
  shift 2
fi
[ $# -ge 5 ] || { echo "usage: run.sh [--against COMMAND] NATIVE SOFTWARE WASM_BUILD_DIR OPERANDS ENTRIES [SEED [JOBS]]" >&2; exit 2; }
native=$1
software=$2
wasm_dir=$3
operands=$4
entries=$5
seed=${6:-20261224}
jobs=${7:-1}
here=$(cd "$(dirname "$0")" && pwd)

if [ -n "$third_command" ]; then
  # shellcheck disable=SC2086
  third_evaluation=$($third_command about | sed -n 's/^evaluation //p')
  [ -n "$third_evaluation" ] || { echo "digits: '$third_command about' named no evaluation type" >&2; exit 1; }
  third="the probe run by '$third_command' ($third_evaluation)"
else
  third_evaluation=extended
  third=WebAssembly
  for tool in em++ emcmake node; do
    if ! command -v "$tool" >/dev/null 2>&1; then
      echo "digits: skipped: no $tool here (scripts/setup.sh web installs emscripten, which brings node)"
      exit 77
    fi
  done
  # Debian's emscripten runs its JavaScript optimizer with Debian's node
  # modules (acorn and the like), which a node from elsewhere does not find.
  NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
  export NODE_PATH

  emcmake cmake -S "$here/wasm" -B "$wasm_dir" -G Ninja >/dev/null
  cmake --build "$wasm_dir" -j 4 >/dev/null
  wasm_probe=$wasm_dir/digits_probe.js
  [ -f "$wasm_probe" ] || { echo "digits: the WebAssembly probe was not built" >&2; exit 1; }
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

run_native() { "$native" "$@"; }
run_software() { "$software" "$@"; }
if [ -n "$third_command" ]; then
  # shellcheck disable=SC2086
  run_wasm() { $third_command "$@"; }
else
  run_wasm() { node "$wasm_probe" "$@"; }
fi

# Runs MODE over COUNT cases in JOBS ranges for each build, into
# $work/MODE.BUILD, one line per range and operation (or chunk), in order.
run_split() {
  mode=$1
  count=$2
  shift 2
  per_job=$(( (count + jobs - 1) / jobs ))
  pids=""
  job=0
  while [ "$job" -lt "$jobs" ]; do
    first=$((job * per_job))
    size=$per_job
    [ $((first + size)) -le "$count" ] || size=$((count - first))
    if [ "$size" -gt 0 ]; then
      for build in native software wasm; do
        "run_$build" "$mode" "$first" "$size" "$seed" "$@" >"$work/$mode.$build.$job" &
        pids="$pids $!"
      done
    fi
    job=$((job + 1))
  done
  for pid in $pids; do wait "$pid"; done
  for build in native software wasm; do
    job=0
    : >"$work/$mode.$build"
    while [ "$job" -lt "$jobs" ]; do
      [ -f "$work/$mode.$build.$job" ] && cat "$work/$mode.$build.$job" >>"$work/$mode.$build"
      job=$((job + 1))
    done
  done
}

failed=0
# Operations whose results are correctly rounded on both sides.
exact="add subtract multiply divide square_root floor_to_whole power to_int16 to_int32 format_number"

start=$(date +%s)
run_split operations "$operands"
[ -s "$work/operations.native" ] || { echo "digits: the native probe printed nothing" >&2; exit 1; }
# Each line: NAME RANGE TEXTS BITS.
paste -d' ' "$work/operations.native" "$work/operations.software" "$work/operations.wasm" >"$work/operations"
while read -r name range native_texts native_bits _ _ software_texts software_bits _ _ wasm_texts wasm_bits; do
  problem=""
  [ "$wasm_texts" = "$native_texts" ] || problem="$problem; $third's display texts differ from the native build's"
  [ "$software_texts" = "$native_texts" ] || problem="$problem; the native Extended's display texts differ from the x87's"
  if [ "$third_evaluation" = extended ]; then
    [ "$wasm_bits" = "$software_bits" ] || problem="$problem; $third's bits differ from the native Extended's"
  fi
  case " $exact " in
    *" $name "*) [ "$wasm_bits" = "$native_bits" ] || problem="$problem; $third's bits differ from the x87's" ;;
  esac
  if [ -n "$problem" ]; then
    echo "digits: $name, cases $range${problem}" >&2
    failed=1
  fi
done <"$work/operations"
lines=$(wc -l <"$work/operations")
[ "$lines" -eq $((17 * jobs)) ] || [ "$jobs" -gt "$operands" ] || {
  echo "digits: expected 17 operations in each of $jobs ranges, got $lines lines" >&2
  failed=1
}
echo "digits: $operands operands for each of 17 operations: $(( $(date +%s) - start )) s"

start=$(date +%s)
chunk=$(( (entries + jobs - 1) / jobs ))
[ "$chunk" -le 10000 ] || chunk=10000
run_split screens "$entries" "$chunk"
if ! cmp -s "$work/screens.native" "$work/screens.wasm" || ! cmp -s "$work/screens.native" "$work/screens.software"; then
  echo "digits: the result screens differ; the ranges:" >&2
  paste -d' ' "$work/screens.native" "$work/screens.software" "$work/screens.wasm" |
    awk '$3 != $6 || $3 != $9 { print "  entries " $2 }' >&2
  first_range=$(paste -d' ' "$work/screens.native" "$work/screens.wasm" | awk '$3 != $6 { print $2; exit }')
  if [ -n "$first_range" ]; then
    from=${first_range%-*}
    to=${first_range#*-}
    run_native show-screens "$from" $((to - from)) "$seed" >"$work/shown.native"
    run_wasm show-screens "$from" $((to - from)) "$seed" >"$work/shown.wasm"
    diff "$work/shown.native" "$work/shown.wasm" | head -40 >&2 || true
  fi
  failed=1
fi
[ -s "$work/screens.native" ] || { echo "digits: the native probe showed no screens" >&2; failed=1; }
echo "digits: $entries entries through the four result screens: $(( $(date +%s) - start )) s"

# Case by case, natively: the C library's functions against Extended's.
for name in sine cosine tangent arctangent natural_log exponential degrees; do
  mkfifo "$work/x87" "$work/extended"
  run_native show-operation "$name" 0 "$operands" "$seed" >"$work/x87" &
  run_software show-operation "$name" 0 "$operands" "$seed" >"$work/extended" &
  # Each line: NAME NUMBER [TEXT] BITS
  paste -d'|' "$work/x87" "$work/extended" | awk -F'|' -v name="$name" '
    function text(line) { match(line, /\[.*\]/); return substr(line, RSTART, RLENGTH) }
    function bits(line,   count, parts) { count = split(line, parts, " "); return parts[count] }
    {
      cases++
      if (text($1) != text($2)) { texts++; if (texts <= 5) print "digits: " name ": " $1 " | " $2 > "/dev/stderr" }
      if (bits($1) != bits($2)) differ++
    }
    END {
      printf "digits: %s: %d cases, %d with other bits than the C library'"'"'s, %d other display texts\n", name, cases, differ, texts
      exit (texts > 0 || cases == 0)
    }' || failed=1
  wait
  rm -f "$work/x87" "$work/extended"
done

if [ "$failed" -ne 0 ]; then
  echo "digits: FAILED" >&2
  exit 1
fi
echo "digits: the same display texts natively and in $third"
