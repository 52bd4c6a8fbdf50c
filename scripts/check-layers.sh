#!/bin/sh
# Fails when a source of a layer includes a header it must not know: one of
# a layer above it or a sibling, or one of a device the other build alone
# has. The layers, what each may include and which build compiles each are
# the tm_layer lines of cmake/layers.cmake, the one layer graph:
#  - a layer may include its own folder, the layers after its DEPENDS and
#    theirs;
#  - a core layer (neither NATIVE nor BROWSER) depends on no device's layer,
#    and a device of one build on none of the other's, so that the core
#    compiles for every build with no device's header.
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
    layer = ""; may = ""; kind = "both"; keyword = ""; depends = ""
    for (i = 1; i <= n; i++) {
      if (word[i] == "") continue
      # Keywords of the call (DEPENDS, MAINS, NATIVE, BROWSER) are capitals.
      if (word[i] ~ /^[A-Z_]+$/) {
        keyword = word[i]
        if (keyword == "NATIVE") kind = "native"
        if (keyword == "BROWSER") kind = "browser"
        continue
      }
      if (layer == "") { layer = word[i]; may = layer; continue }
      if (keyword != "DEPENDS") continue
      if (!(word[i] in allowed)) {
        printf "layer check: %s depends on %s, which is no layer before it\n", layer, word[i] > "/dev/stderr"
        bad = 1
        continue
      }
      depends = depends " " word[i]
      may = may " " allowed[word[i]]
    }
    if (layer == "") next
    # What a layer depends on is compiled wherever the layer is.
    m = split(depends, dep, / /)
    for (j = 1; j <= m; j++) {
      if (dep[j] == "" || kinds[dep[j]] == "both" || kinds[dep[j]] == kind) continue
      if (kind == "both")
        printf "layer check: %s is of the core, which knows no device, but depends on %s, a layer of the %s build alone\n", layer, dep[j], kinds[dep[j]] > "/dev/stderr"
      else
        printf "layer check: %s, a layer of the %s build, depends on %s, a layer of the %s build alone\n", layer, kind, dep[j], kinds[dep[j]] > "/dev/stderr"
      bad = 1
    }
    allowed[layer] = may
    kinds[layer] = kind
    print layer "|" kind "|" may
  }
  END { exit bad }
' "$layers") || { echo "layer check: the layer graph in $layers is broken" >&2; exit 1; }
if [ -z "$graph" ]; then
  echo "layer check: no tm_layer lines in $root/$layers" >&2
  exit 1
fi

# Which build compiles FOLDER's sources: "native" (the Linux programs
# alone), "browser" (the page alone) or "both" (the core).
build_of() {
  line=$(printf '%s\n' "$graph" | grep "^$1|" || true)
  case $line in
    *"|native|"*) echo native ;;
    *"|browser|"*) echo browser ;;
    *) echo both ;;
  esac
}

reports=$(printf '%s\n' "$graph" | while IFS='|' read -r layer kind permitted; do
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
      header_build=$(build_of "$target")
      case $kind/$header_build in
        both/both | native/native | native/both | browser/browser | browser/both) ;;
        both/*) printf 'layer check: %s includes %s, a device of the %s build, from the core\n' \
                  "$where" "$included" "$header_build" ;;
        *) printf 'layer check: %s includes %s, which only the %s build has, from a source of the %s build\n' \
             "$where" "$included" "$header_build" "$kind" ;;
      esac
    done
done)
if [ -n "$reports" ]; then
  printf '%s\n' "$reports" >&2
  echo "layer check: failed (the layers are the tm_layer lines of $layers)" >&2
  exit 1
fi
echo "layer check: every include looks down"
