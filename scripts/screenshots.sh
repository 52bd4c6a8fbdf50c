#!/bin/sh
# Makes the README's screenshots from the real programs, under an X server of
# its own (Xvfb): tm4 in xterm (its title, then the Roots screen of 8) and
# raysweep's window mid-sweep, captured with xwd and converted to PNG in docs/.
# The keys go to the programs through a pipe on standard input, which both
# read as keys when it is not a terminal; the screen is still the terminal.
set -eu
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh tm4 raysweep

work=$(mktemp -d)
server=""
cleanup() {
  exec 3>&- 4>&- 5>&- || true
  [ -n "$server" ] && kill "$server" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT INT TERM

Xvfb -displayfd 5 -screen 0 1600x1200x24 -nolisten tcp 5>"$work/display" 2>/dev/null &
server=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "screenshots: Xvfb did not start" >&2; exit 1; }
DISPLAY=:$(cat "$work/display")
export DISPLAY

# Waits until the window's picture stops changing (the same capture twice
# in a row, a quarter of a second apart), then writes it as the PNG named.
capture_settled() {
  window=$1
  output=$2
  previous=""
  for _ in $(seq 80); do
    sleep 0.25
    xwd -silent -id "$window" >"$work/shot.xwd"
    current=$(md5sum <"$work/shot.xwd")
    [ "$current" = "$previous" ] && break
    previous=$current
  done
  convert "xwd:$work/shot.xwd" "$output"
}

# tm4 in an 80 x 25 xterm.
mkfifo "$work/tm4-keys"
xterm -geometry 80x25 -fa 'DejaVu Sans Mono' -fs 13 -bg black -fg grey -b 0 -bw 0 \
  +sb -title tm4 -e sh -c "exec build/tm4 <'$work/tm4-keys'" &
exec 3>"$work/tm4-keys"
window=$(xdotool search --sync --name '^tm4$' | head -n 1)
capture_settled "$window" docs/tm4-title.png
# Typed ahead: the keys wait while the layout is drawn.
printf ' i8\rr' >&3
capture_settled "$window" docs/tm4-roots.png
printf 'qy' >&3
exec 3>&-

# raysweep's window, captured in the middle of its second sweep: green
# (the green channel is the new sweep's alone) over a third or more of the
# blue of the first.
mkfifo "$work/raysweep-keys"
build/raysweep <"$work/raysweep-keys" &
raysweep=$!
exec 4>"$work/raysweep-keys"
window=$(xdotool search --sync --name '^raysweep$' | head -n 1)
for _ in $(seq 200); do
  xwd -silent -id "$window" >"$work/sweep.xwd"
  green=$(convert "xwd:$work/sweep.xwd" -channel G -separate -format '%[fx:mean > 0.25]' info:)
  [ "$green" = 1 ] && break
  sleep 0.02
done
convert "xwd:$work/sweep.xwd" -resize 50% docs/raysweep.png
printf ' ' >&4
wait "$raysweep" || true
exec 4>&-
echo "screenshots: docs/tm4-title.png docs/tm4-roots.png docs/raysweep.png"
