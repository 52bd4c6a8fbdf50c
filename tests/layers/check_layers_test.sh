#!/bin/sh
# The layer check against small trees: each case is one source with one
# include, in a tree laid out on this repository's own layer graph or on a
# small graph of the test's own, and whether the check must pass or fail.
#   check_layers_test.sh SOURCE_DIR
set -eu
source_dir=$1
check=$source_dir/scripts/check-layers.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
failed=0
passed=0

# A graph of the test's own: one call over two lines, a comment naming a
# layer that is none, a keyword of the call after the layers, mains named
# after the layers, and a chain of three, so that "top" reaches "low"
# through "mid" alone; "port" is a device of the native build alone and
# "page" one of the browser's.
own_graph='tm_layer(low)
tm_layer(mid
         DEPENDS low MAINS m)
tm_layer(top DEPENDS mid ELSEWHERE)   # DEPENDS nothing else
tm_layer(port NATIVE DEPENDS mid)
tm_layer(page BROWSER DEPENDS mid)'

# tree: "repository" (its cmake/layers.cmake) or "own" (the graph above).
# Each case: tree, source file, the include line, pass or fail.
cases='repository|tool/a.cpp|#include "base/text.h"|pass
repository|tool/a.cpp|#include "numeric/arithmetic.h"|pass
repository|graphics/a.h|#include "console/text_screen.h"|pass
repository|console/a.cpp|#include "console/text_screen.h"|pass
repository|console/a.cpp|#include "tool/tool.h"|fail
repository|console/a.h|#include "numeric/number_format.h"|fail
repository|numeric/a.cpp|#include "console/text_screen.h"|fail
repository|base/a.cpp|#include "console/text_screen.h"|fail
repository|graphics/a.cpp|#include "tool/tool.h"|fail
repository|tool/a.cpp|#include "graphics/graphics_screen.h"|fail
repository|console/a.cpp|#  include "tool/tool.h"|fail
repository|base/a.h|  #include "tests/support/xvfb.h"|fail
repository|console/a.cpp|#include "vt/key_decoder.h"|fail
repository|vt/a.cpp|#include "console/text_screen.h"|pass
repository|tool/a.cpp|#include "terminal/terminal_device.h"|fail
repository|console/a.cpp|#include "terminal/terminal_device.h"|fail
repository|graphics/a.cpp|#include "window/window_presenter.h"|fail
repository|graphics/a.cpp|#include "picture/sixel_encoder.h"|fail
repository|tool/a.cpp|#include "sdl/tone.h"|fail
repository|vt/a.cpp|#include "terminal/terminal_device.h"|fail
repository|terminal/a.cpp|#include "sdl/tone.h"|pass
repository|terminal/a.cpp|#include "vt/terminal_presenter.h"|pass
repository|terminal/a.cpp|#include "picture/sixel_encoder.h"|fail
repository|terminal/a.cpp|#include "window/window_presenter.h"|fail
repository|window/a.cpp|#include "terminal/terminal_device.h"|fail
repository|window/a.cpp|#include "picture/terminal_picture.h"|fail
repository|picture/a.cpp|#include "window/window_presenter.h"|fail
repository|picture/a.cpp|#include "graphics/graphics_screen.h"|pass
repository|programs/tm4.cpp|#include "terminal/terminal_device.h"|pass
repository|programs/raysweep.cpp|#include "window/window_presenter.h"|pass
repository|programs/a.cpp|#include "web/browser_device.h"|fail
repository|web/a.cpp|#include "tool/tool.h"|pass
repository|web/a.cpp|#include "graphics/wipe_loop.h"|pass
repository|web/a.cpp|#include "vt/terminal_presenter.h"|pass
repository|web/a.cpp|#include "terminal/terminal_device.h"|fail
repository|web/a.cpp|#include "picture/terminal_picture.h"|fail
repository|web/a.cpp|#include "programs/surface_choice.h"|fail
repository|tool/a.cpp|#include "web/page_program.h"|fail
repository|console/a.cpp|#include "web/browser_device.h"|fail
own|top/a.cpp|#include "low/a.h"|pass
own|mid/a.cpp|#include "low/a.h"|pass
own|mid/m.cpp|#include "low/a.h"|pass
own|mid/a.cpp|#include "top/a.h"|fail
own|low/a.h|#include "mid/a.h"|fail
own|low/a.h|#include "nothing/a.h"|fail
own|port/a.cpp|#include "mid/a.h"|pass
own|port/a.cpp|#include "low/a.h"|pass
own|page/a.cpp|#include "mid/a.h"|pass
own|mid/a.cpp|#include "port/a.h"|fail
own|top/a.cpp|#include "port/a.h"|fail
own|page/a.cpp|#include "port/a.h"|fail
own|port/a.cpp|#include "page/a.h"|fail'

case_number=0
while IFS='|' read -r tree file include expected; do
  case_number=$((case_number + 1))
  dir=$work/case$case_number
  mkdir -p "$dir/$(dirname "$file")" "$dir/cmake"
  if [ "$tree" = repository ]; then
    cp "$source_dir/cmake/layers.cmake" "$dir/cmake/"
  else
    printf '%s\n' "$own_graph" >"$dir/cmake/layers.cmake"
  fi
  # The include on the second line, so the report must name line 2.
  printf '// A source of the case.\n%s\n' "$include" >"$dir/$file"
  if sh "$check" "$dir" >"$dir/out" 2>&1; then outcome=pass; else outcome=fail; fi
  what="case $case_number ($tree tree, $file: $include)"
  if [ "$outcome" != "$expected" ]; then
    echo "FAIL $what: the check said $outcome, expected $expected" >&2
    sed 's/^/  | /' "$dir/out" >&2
    failed=$((failed + 1))
  elif [ "$expected" = fail ] && ! grep -q "^layer check: $file:2 includes " "$dir/out"; then
    echo "FAIL $what: failed without naming $file:2" >&2
    sed 's/^/  | /' "$dir/out" >&2
    failed=$((failed + 1))
  else
    passed=$((passed + 1))
  fi
done <<CASES
$cases
CASES

# A graph whose layer depends on one that is not defined before it is
# itself wrong, whatever the includes.
mkdir -p "$work/broken/top" "$work/broken/cmake"
printf 'tm_layer(top DEPENDS low)\ntm_layer(low)\n' >"$work/broken/cmake/layers.cmake"
if sh "$check" "$work/broken" >"$work/broken.out" 2>&1; then
  echo "FAIL a layer depending on one defined after it: the check passed" >&2
  failed=$((failed + 1))
elif ! grep -q "top depends on low" "$work/broken.out"; then
  echo "FAIL a layer depending on one defined after it: no report of it" >&2
  sed 's/^/  | /' "$work/broken.out" >&2
  failed=$((failed + 1))
else
  passed=$((passed + 1))
fi

# A core layer that depends on a device, or a device of one build on one
# of the other's, makes the graph itself wrong: the core would no longer
# compile for every build.
for graph_case in 'tm_layer(dev NATIVE)
tm_layer(core DEPENDS dev)|core is of the core, which knows no device, but depends on dev' \
                  'tm_layer(page BROWSER)
tm_layer(port NATIVE DEPENDS page)|port, a layer of the native build, depends on page'; do
  graph_text=${graph_case%%|*}
  report=${graph_case#*|}
  rm -rf "$work/device"
  mkdir -p "$work/device/cmake"
  printf '%s\n' "$graph_text" >"$work/device/cmake/layers.cmake"
  if sh "$check" "$work/device" >"$work/device.out" 2>&1; then
    echo "FAIL a graph where $report: the check passed" >&2
    failed=$((failed + 1))
  elif ! grep -q "$report" "$work/device.out"; then
    echo "FAIL a graph where $report: no report of it" >&2
    sed 's/^/  | /' "$work/device.out" >&2
    failed=$((failed + 1))
  else
    passed=$((passed + 1))
  fi
done

# This repository's own tree keeps its layers.
if sh "$check" "$source_dir" >"$work/repository.out" 2>&1; then
  passed=$((passed + 1))
else
  echo "FAIL this repository's tree:" >&2
  sed 's/^/  | /' "$work/repository.out" >&2
  failed=$((failed + 1))
fi

echo "layer check test: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
