#!/bin/sh
# The two programs configure and build with scripts/build.sh, as
# scripts/run-tm4.sh runs it, on machines that have only part of the test
# tools. Each case hides some of the tools' pkg-config entries (a filtered
# PKG_CONFIG_LIBDIR) and CMake packages (CMAKE_IGNORE_PATH on their config
# folders) from a fresh build folder:
#   - the project's machine image: GoogleTest, Benchmark and ncursesw there,
#     libvterm missing; the programs build and the tests are left out;
#   - no test tool at all; the same;
#   - the tests asked for (-DBUILD_TESTING=ON) with libvterm missing: the
#     configure fails, naming the Debian package and scripts/setup.sh test.
# The build with every tool there is scripts/test.sh's own.
#   check-build-alone.sh
set -eu
cd "$(dirname "$0")/.."
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT INT TERM
failures=0
fail() {
  echo "build alone: FAIL: $*" >&2
  failures=$((failures + 1))
}

multiarch=$(gcc -print-multiarch 2>/dev/null || echo x86_64-linux-gnu)
default_path=$(pkg-config --variable pc_path pkg-config)

# A pkg-config folder with every entry of the default search path but the
# modules named: PKG_CONFIG_LIBDIR replaces the default path with it.
pc_without() {
  dir="$scratch/pc-$(echo "$*" | tr ' ' '-')"
  mkdir -p "$dir"
  old_ifs=$IFS
  IFS=:
  for folder in $default_path; do
    IFS=$old_ifs
    for pc in "$folder"/*.pc; do
      [ -f "$pc" ] || continue
      name=${pc##*/}
      name=${name%.pc}
      case " $* " in *" $name "*) continue ;; esac
      [ -e "$dir/$name.pc" ] || ln -s "$pc" "$dir/$name.pc"
    done
  done
  IFS=$old_ifs
  echo "$dir"
}

# The CMake package folders of the tools named, for CMAKE_IGNORE_PATH.
cmake_dirs() {
  dirs=""
  for package in "$@"; do
    for prefix in /usr/lib/$multiarch/cmake /usr/lib/cmake /usr/share/cmake /usr/local/lib/cmake; do
      for dir in "$prefix/$package" "$prefix/$package"-*; do
        [ -d "$dir" ] && dirs="$dirs;$dir"
      done
    done
  done
  echo "${dirs#;}"
}

# Configures and builds (or only configures) in a fresh folder with the
# tools named hidden; leaves the build's output in $scratch/NAME.log and
# returns build.sh's status.
#   run_hidden NAME "PKG-CONFIG MODULES" "CMAKE PACKAGES" [CONFIGURE-ARGS] -- [TARGET...]
run_hidden() {
  name=$1 modules=$2 packages=$3
  shift 3
  args=""
  while [ $# -gt 0 ] && [ "$1" != -- ]; do
    args="$args $1"
    shift
  done
  [ $# -gt 0 ] && shift
  libdir=$(pc_without $modules)
  ignore=$(cmake_dirs $packages)
  for module in $modules; do
    if PKG_CONFIG_LIBDIR=$libdir PKG_CONFIG_PATH='' pkg-config --exists "$module"; then
      fail "$name: could not hide $module from pkg-config"
    fi
  done
  echo "build alone: $name: hiding pkg-config modules: ${modules:-none}; CMake packages: ${packages:-none}"
  # shellcheck disable=SC2086
  env -u PKG_CONFIG_PATH PKG_CONFIG_LIBDIR="$libdir" CMAKE_IGNORE_PATH="$ignore" \
    TM_BUILD_DIR="$scratch/$name" scripts/build.sh $args "$@" >"$scratch/$name.log" 2>&1
}

# Both programs there, and running.
check_programs() {
  for program in tm4 raysweep; do
    if [ ! -x "$scratch/$1/$program" ]; then
      fail "$1: $program was not built"
    elif ! "$scratch/$1/$program" --version >/dev/null 2>&1; then
      fail "$1: $program --version failed"
    fi
  done
  if [ -f "$scratch/$1/build.ninja" ] && grep -q "unit_tests" "$scratch/$1/build.ninja"; then
    fail "$1: the tests were configured although a tool they need is missing"
  fi
}

show_log() {
  sed 's/^/    /' "$scratch/$1.log" | tail -n 30 >&2
}

# The machine image: everything but libvterm, GoogleTest among it.
if run_hidden image "vterm" "" -- tm4 raysweep; then
  if ! grep -q "GTest_DIR:PATH=/" "$scratch/image/CMakeCache.txt" &&
     ! grep -q "GTEST_INCLUDE_DIR:PATH=/" "$scratch/image/CMakeCache.txt"; then
    fail "image: GoogleTest should have been found (it is meant to be there)"
  fi
  check_programs image
else
  fail "image: the programs did not build with GoogleTest there and libvterm missing"
  show_log image
fi

# No test tool: GoogleTest's headers lie with every other one in
# /usr/include, so its CMake package is turned away by CMake's own switch.
if run_hidden none "vterm ncursesw benchmark" "GTest benchmark" \
    -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -- tm4 raysweep; then
  check_programs none
else
  fail "none: the programs did not build with no test tool"
  show_log none
fi

# Asked for, with libvterm missing: a clear refusal.
if run_hidden asked "vterm" "" -DBUILD_TESTING=ON --; then
  fail "asked: the configure passed with -DBUILD_TESTING=ON and libvterm missing"
else
  for word in libvterm-dev "scripts/setup.sh test"; do
    grep -qF "$word" "$scratch/asked.log" ||
      fail "asked: the configure's message does not name '$word'"
  done
  [ "$failures" -eq 0 ] || show_log asked
fi

if [ "$failures" -ne 0 ]; then
  echo "build alone: $failures check(s) failed" >&2
  exit 1
fi
echo "build alone: the programs build without the test tools, and the tests are refused clearly when asked for"
