#!/bin/sh
# Fails when a source includes a header of a layer above its own (or of a
# sibling it must not know). The layers, bottom first:
#   base                      texts, the vocabulary of stops
#   console, numeric          the screen and keys; the numbers (not each other)
#   tool, display             the two programs (not each other)
#   web                       both programs on the web page
# Tests, benchmarks, fuzz targets and helper programs may include anything.
set -eu
cd "$(dirname "$0")/.."

allowed() {
  case "$1" in
    base) echo "base" ;;
    console) echo "base console" ;;
    numeric) echo "base numeric" ;;
    tool) echo "base console numeric tool" ;;
    display) echo "base console numeric display" ;;
    web) echo "base console numeric tool display web" ;;
  esac
}

status=0
for layer in base console numeric tool display web; do
  [ -d "$layer" ] || continue
  permitted=$(allowed "$layer")
  # Every project include: "folder/name.h".
  grep -Hn '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]*/' "$layer"/*.h "$layer"/*.cpp 2>/dev/null |
    while IFS= read -r line; do
      target=$(printf '%s\n' "$line" | sed 's/.*#[[:space:]]*include[[:space:]]*"\([^/"]*\)\/.*/\1/')
      case " $permitted " in
        *" $target "*) ;;
        *) printf 'layer check: %s includes %s/, which %s/ must not know\n' \
             "${line%%:*}:$(printf '%s' "$line" | cut -d: -f2)" "$target" "$layer"
           echo x ;;
      esac
    done
done | {
  failed=0
  while IFS= read -r report; do
    if [ "$report" = x ]; then failed=1; else echo "$report" >&2; fi
  done
  exit $failed
} || status=1

if [ $status -ne 0 ]; then
  echo "layer check: failed (see docs/architecture.md for the layers)" >&2
  exit 1
fi
echo "layer check: every include looks down"
