#!/bin/sh
# Fails when a source of a layer includes a header of a layer it must not
# know: one above it, or a sibling. The layers and what each may include are
# the tm_layer lines of CMakeLists.txt, the one layer graph: a layer may
# include its own folder, the layers after its DEPENDS and theirs.
# Tests, benchmarks, fuzz targets and helper programs may include anything.
#   check-layers.sh [ROOT]      the tree at ROOT (default: this repository)
set -eu
root=${1:-$(dirname "$0")/..}
cd "$root"

# One line per layer, bottom first: the layer, then every layer it may
# include (itself first).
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
    layer = ""; may = ""
    for (i = 1; i <= n; i++) {
      # Keywords of the call (DEPENDS, BROWSER_ONLY) are capitals; layers are folders.
      if (word[i] == "" || word[i] ~ /^[A-Z_]+$/) continue
      if (layer == "") { layer = word[i]; may = layer; continue }
      if (!(word[i] in allowed)) {
        printf "layer check: %s depends on %s, which is no layer before it\n", layer, word[i] > "/dev/stderr"
        bad = 1
        continue
      }
      may = may " " allowed[word[i]]
    }
    if (layer == "") next
    allowed[layer] = may
    print may
  }
  END { exit bad }
' CMakeLists.txt) || { echo "layer check: the layer graph in CMakeLists.txt is broken" >&2; exit 1; }
if [ -z "$graph" ]; then
  echo "layer check: no tm_layer lines in $root/CMakeLists.txt" >&2
  exit 1
fi

failed=0
reports=$(printf '%s\n' "$graph" | while read -r layer permitted; do
  [ -d "$layer" ] || continue
  permitted="$layer $permitted"
  # Every project include: "folder/name.h".
  grep -Hn '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]*/' "$layer"/*.h "$layer"/*.cpp 2>/dev/null |
    while IFS= read -r line; do
      target=$(printf '%s\n' "$line" | sed 's/.*#[[:space:]]*include[[:space:]]*"\([^/"]*\)\/.*/\1/')
      case " $permitted " in
        *" $target "*) ;;
        *) printf 'layer check: %s includes %s/, which %s/ must not know\n' \
             "$(printf '%s' "$line" | cut -d: -f1-2)" "$target" "$layer" ;;
      esac
    done
done)
if [ -n "$reports" ]; then
  printf '%s\n' "$reports" >&2
  echo "layer check: failed (the layers are the tm_layer lines of CMakeLists.txt)" >&2
  exit 1
fi
echo "layer check: every include looks down"
