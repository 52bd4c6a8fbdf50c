#!/bin/sh
# Fails when a source of a layer includes a header it must not know: one of
# a layer above it or a sibling, or one of the other build's alone. The
# layers, what each may include and which sources only one build compiles
# are the tm_layer lines of cmake/layers.cmake, the one layer graph:
#  - a layer may include its own folder, the layers after its DEPENDS and
#    theirs;
#  - a source both builds compile includes no source of one build alone; the
#    Linux programs' own (their mains, the NATIVE_ONLY names) none of the
#    browser's; the browser's own (browser_*, a BROWSER_ONLY layer) none of
#    the Linux programs'.
# Tests, benchmarks, fuzz targets and helper programs may include anything.
#   check-layers.sh [ROOT]      the tree at ROOT (default: this repository)
set -eu
root=${1:-$(dirname "$0")/..}
cd "$root"
layers=cmake/layers.cmake
[ -f "$layers" ] || { echo "layer check: no $root/$layers" >&2; exit 1; }

# One line per layer, bottom first: the layer, whether it is the browser's
# alone ("browser") or both builds' ("both"), every layer it may include
# (itself first), its NATIVE_ONLY names; fields apart by "|".
graph=$(awk '
  { sub(/#.*/, "") }
  # A call may run over several lines: gather it up to its ")".
  collecting { call = call " " $0 }
  !collecting && /^[[:space:]]*tm_layer[[:space:]]*\(/ { call = $0; collecting = 1 }
  collecting && /\)/ {
    collecting = 0
    sub(/^[[:space:]]*tm_layer[[:space:]]*\(/, "", call)
    sub(/\).*/, "", call)
    n = split(call, word, /[[:space:]]+/)
    layer = ""; may = ""; native = ""; kind = "both"; keyword = ""
    for (i = 1; i <= n; i++) {
      if (word[i] == "") continue
      # Keywords of the call (DEPENDS, NATIVE_ONLY, BROWSER_ONLY) are capitals.
      if (word[i] ~ /^[A-Z_]+$/) {
        keyword = word[i]
        if (keyword == "BROWSER_ONLY") kind = "browser"
        continue
      }
      if (layer == "") { layer = word[i]; may = layer; continue }
      if (keyword == "NATIVE_ONLY") { native = native " " word[i]; continue }
      if (keyword != "DEPENDS") continue
      if (!(word[i] in allowed)) {
        printf "layer check: %s depends on %s, which is no layer before it\n", layer, word[i] > "/dev/stderr"
        bad = 1
        continue
      }
      may = may " " allowed[word[i]]
    }
    if (layer == "") next
    allowed[layer] = may
    print layer "|" kind "|" may "|" native
  }
  END { exit bad }
' "$layers") || { echo "layer check: the layer graph in $layers is broken" >&2; exit 1; }
if [ -z "$graph" ]; then
  echo "layer check: no tm_layer lines in $root/$layers" >&2
  exit 1
fi

# Which build compiles FOLDER/FILE: "native" (the Linux programs alone),
# "browser" (the page alone) or "both".
build_of() {
  folder=$1
  stem=${2%.*}
  line=$(printf '%s\n' "$graph" | grep "^$folder|" || true)
  case $line in
    *"|browser|"*) echo browser; return ;;
  esac
  case $stem in
    browser_*) echo browser; return ;;
    main | main_*) echo native; return ;;
  esac
  case "${line##*|} " in
    *" $stem "*) echo native ;;
    *) echo both ;;
  esac
}

reports=$(printf '%s\n' "$graph" | while IFS='|' read -r layer kind permitted native; do
  [ -d "$layer" ] || continue
  # Every project include: "folder/name.h".
  grep -Hn '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]*/' "$layer"/*.h "$layer"/*.cpp 2>/dev/null |
    while IFS= read -r line; do
      where=$(printf '%s' "$line" | cut -d: -f1-2)
      included=$(printf '%s\n' "$line" | sed 's/.*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/')
      target=${included%%/*}
      case " $permitted " in
        *" $target "*) ;;
        *) printf 'layer check: %s includes %s/, which %s/ must not know\n' "$where" "$target" "$layer"
           continue ;;
      esac
      source=${where%%:*}
      source_build=$(build_of "$layer" "${source##*/}")
      header_build=$(build_of "$target" "${included##*/}")
      case $source_build/$header_build in
        both/both | native/native | native/both | browser/browser | browser/both) ;;
        both/*) printf 'layer check: %s includes %s, which only the %s build has, from a source both builds compile\n' \
                  "$where" "$included" "$header_build" ;;
        *) printf 'layer check: %s includes %s, which only the %s build has, from a source of the %s build\n' \
             "$where" "$included" "$header_build" "$source_build" ;;
      esac
    done
done)
if [ -n "$reports" ]; then
  printf '%s\n' "$reports" >&2
  echo "layer check: failed (the layers are the tm_layer lines of $layers)" >&2
  exit 1
fi
echo "layer check: every include looks down"
