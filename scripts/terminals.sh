#!/bin/bash
# Runs tm4 and raysweep in real terminal emulators, each under an X server
# of its own (Xvfb) with a window manager (openbox), types one fixed session
# with xdotool and checks screenshots (xwd, ImageMagick) against the model:
#   tm4 cells  every cell's colour (the background for blank cells, the
#              glyph's colour for the others) against the screen model's,
#              every cell outside the 80 x 25 screen black; on a terminal
#              without colours, the monochrome look: cells whose background
#              is not black in reverse video, the others plain
#   keys       the number the entry 1234, Home, Delete, End, Backspace,
#              Left, Insert, 9, Ctrl+Left, 5, Ctrl+Right, 1, Enter leaves on
#              the status line (5931), read with the terminal's own digits
#   settings   `stty -a`, and the cursor's shape and blinking, the same before
#              and after each program
#   title      the window's title the same while each program runs and
#              after it, a multiplexer's pane title the same after it
#   raysweep   the picture in one or two colours of the sweeps in order,
#              4:3, the largest that fits, centred, black all round (n/a on
#              a terminal without colours)
# Emulators that are not installed are skipped (scripts/setup.sh terminals
# installs them all). Prints a table; exits non-zero when an installed
# emulator fails.
#   terminals.sh [--quick] [--build DIR] [--keep DIR] [EMULATOR...]
#     --quick   only the quick, stable part: xterm-light xterm-mono st urxvt
#               screen screen-truecolor tmux
#     --build   the build tree with tm4, raysweep and terminal_matrix
#               (default build/, built first)
#     --keep    where the screenshots and logs stay (default: a scratch
#               directory, removed unless something failed)
set -u
caller=$PWD
cd "$(dirname "$0")/.."
root=$PWD
# A path as given on the command line, from where the script was started.
from_caller() { case "$1" in /*) echo "$1" ;; *) echo "$caller/$1" ;; esac; }

all_emulators="xterm-dark xterm-light xterm-mono kitty alacritty urxvt st mlterm konsole gnome-terminal
  xfce4-terminal terminology zutty qterminal screen screen-truecolor tmux mosh"
quick_emulators="xterm-light xterm-mono st urxvt screen screen-truecolor tmux"
emulator_seconds=120

# What each emulator needs installed (its programs).
needs() {
  case "$1" in
    xterm-dark | xterm-light | xterm-mono) echo xterm ;;
    kitty) echo kitty ;;
    alacritty) echo alacritty ;;
    urxvt) echo urxvt ;;
    st) echo st ;;
    mlterm) echo mlterm ;;
    konsole) echo konsole ;;
    gnome-terminal) echo gnome-terminal dbus-run-session ;;
    xfce4-terminal) echo xfce4-terminal ;;
    terminology) echo terminology ;;
    zutty) echo zutty ;;
    qterminal) echo qterminal ;;
    screen | screen-truecolor) echo xterm screen ;;
    tmux) echo xterm tmux ;;
    mosh) echo xterm mosh-server mosh-client ;;
    *) return 1 ;;
  esac
}

# ---------------------------------------------------------------------------
# One emulator, run under `terminal_matrix contain` (which ends whatever it
# leaves behind): writes OUT/result, one line of the table's fields.
#   terminals.sh --one EMULATOR OUT BUILD
run_one() {
  local emulator=$1 out=$2 build=$3
  local matrix=$build/terminal_matrix
  mkdir -p "$out/home" "$out/run" "$out/tmux" "$out/screens"
  chmod 700 "$out/run" "$out/tmux" "$out/screens"
  : >"$out/notes"
  note() { echo "$*" >>"$out/notes"; }
  # Waits until the file exists; false after the seconds given.
  wait_file() {
    local tries=$(($2 * 20))
    while [ ! -e "$1" ]; do
      tries=$((tries - 1))
      [ "$tries" -gt 0 ] || return 1
      sleep 0.05
    done
  }
  give_up() {
    note "$1"
    printf '%s|-|-|-|-|-|FAIL\n' "$emulator" >"$out/result"
    for picture in "$out"/*.ppm; do [ -e "$picture" ] && convert "$picture" "${picture%.ppm}.png"; done
    rm -f "$out"/*.xwd "$out"/*.ppm
    exit 1
  }

  Xvfb -displayfd 5 -screen 0 1600x1200x24 -nolisten tcp -br 5>"$out/display" 2>"$out/xvfb.log" &
  wait_file "$out/display" 10 || give_up "Xvfb did not start"
  for _ in $(seq 50); do [ -s "$out/display" ] && break; sleep 0.05; done
  local display
  display=:$(cat "$out/display")
  # The emulators see a clean environment, as a fresh desktop session has:
  # no COLORTERM or TERM of ours, a home and runtime directory of their own.
  local -a clean=(env -i PATH=/usr/local/bin:/usr/bin:/bin HOME="$out/home" USER=root LOGNAME=root
    SHELL=/bin/sh DISPLAY="$display" LANG=C.UTF-8 XDG_RUNTIME_DIR="$out/run"
    XDG_CONFIG_HOME="$out/home/.config" LIBGL_ALWAYS_SOFTWARE=1 TMUX_TMPDIR="$out/tmux"
    SCREENDIR="$out/screens" NO_AT_BRIDGE=1)
  "${clean[@]}" openbox --sm-disable >"$out/openbox.log" 2>&1 &
  for _ in $(seq 100); do
    DISPLAY=$display xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.05
  done

  # The session inside the terminal: the calibration screens, then tm4,
  # then raysweep, each step waiting for the screenshots of the one before.
  cat >"$out/session.sh" <<EOF
#!/bin/sh
d='$out'
wait_for() { while [ ! -e "\$d/\$1" ]; do sleep 0.05; done; }
multiplexer_title() {
  if [ -n "\${TMUX-}" ]; then tmux display-message -p '#{pane_title}|#{window_name}'
  fi
}
# Asks the terminal where its cursor is and waits for the answer (a second
# at most): the terminal has then read all that was written before it.
synchronise() {
  saved=\$(stty -g)
  stty raw -echo min 0 time 10
  printf '\033[6n'
  dd bs=1 count=6 of=/dev/null 2>/dev/null
  stty "\$saved"
}
printf '\033]2;terminal-matrix\007'
tty >"\$d/tty.part" && mv "\$d/tty.part" "\$d/tty"
wait_for go
stty size >"\$d/size"
echo "\${COLORTERM-}" >"\$d/colorterm"
echo "\${STY-}" >"\$d/sty"
tput colors >"\$d/colors" 2>/dev/null || echo -1 >"\$d/colors"
echo "\${TERM-}" >"\$d/term"
# Without colours (the entry's colors below 8, or none) the grid is drawn
# in reverse video.
look=
[ "\$(cat "\$d/colors")" -lt 8 ] 2>/dev/null && look=mono
'$matrix' show-grid \$(cat "\$d/size") \$look
touch "\$d/grid.shown"; wait_for grid.taken
'$matrix' show-palette
touch "\$d/palette.shown"; wait_for palette.taken
printf '\033[0m\033[2J\033[H\033[?25h'
for program in tm4 raysweep; do
  # A full reset first, so that what the program before changed (such as
  # the cursor's shape) is not taken as the user's.
  printf '\033c\033[0m\033[2J\033[H'
  synchronise
  touch "\$d/\$program.cursor-before"; wait_for \$program.cursor-before.taken
  multiplexer_title >"\$d/\$program.pane-before" 2>&1
  stty -a >"\$d/\$program.stty-before"
  touch "\$d/\$program.starting"
  if [ \$program = tm4 ]; then '$build/tm4'; else '$build/raysweep' --terminal; fi
  echo \$? >"\$d/\$program.status"
  stty -a >"\$d/\$program.stty-after"
  multiplexer_title >"\$d/\$program.pane-after" 2>&1
  printf '\033[0m\033[2J\033[H'
  synchronise
  touch "\$d/\$program.ended"
  wait_for \$program.looked
done
EOF
  local session="sh $out/session.sh"
  local font='DejaVu Sans Mono'
  case "$emulator" in
    xterm-dark)
      # As VT340 it draws sixel pictures.
      "${clean[@]}" xterm -T terminal-matrix -geometry 80x25 -fa "$font" -fs 11 -bg black -fg grey \
        -ti vt340 -e $session &;;
    xterm-light)
      # xterm's own colours, black on white, and larger than the screen.
      "${clean[@]}" xterm -T terminal-matrix -geometry 120x40 -fa "$font" -fs 11 -e $session & ;;
    xterm-mono)
      # Colours off (-cm), and a terminal type whose entry says so: a
      # monochrome terminal, as vt100, vt220 and xterm-mono are. An amber
      # monitor's two colours, neither black (the grid is found among the
      # colours that are not the black root window's), and no border in
      # the background colour around the cells.
      "${clean[@]}" xterm -T terminal-matrix -geometry 80x25 -fa "$font" -fs 11 -cm -tn xterm-mono \
        -fg '#ffb000' -bg '#1c1200' -b 0 -e $session & ;;
    kitty)
      "${clean[@]}" kitty --title terminal-matrix -o font_family="$font" -o font_size=11 \
        -o initial_window_width=80c -o initial_window_height=25c -o remember_window_size=no \
        -o window_padding_width=0 $session & ;;
    alacritty)
      "${clean[@]}" alacritty --title terminal-matrix -o window.dimensions.columns=80 \
        -o window.dimensions.lines=25 -o font.size=11 -o "font.normal.family=$font" -e $session & ;;
    urxvt)
      # Its own colours are black on white as well.
      "${clean[@]}" urxvt -title terminal-matrix -geometry 80x25 -fn "xft:$font:size=11" -e $session & ;;
    st)
      "${clean[@]}" st -t terminal-matrix -g 80x25 -f "$font:size=11" -e $session & ;;
    mlterm)
      "${clean[@]}" mlterm -T terminal-matrix -g 80x25 --type=xft --fontsize=14 -e $session & ;;
    konsole)
      "${clean[@]}" konsole --nofork --separate -p TerminalColumns=80 -p TerminalRows=25 -e $session & ;;
    gnome-terminal)
      "${clean[@]}" dbus-run-session -- gnome-terminal --wait --geometry=80x25 \
        --title terminal-matrix -- $session & ;;
    xfce4-terminal)
      "${clean[@]}" dbus-run-session -- xfce4-terminal --disable-server --geometry=80x25 \
        -T terminal-matrix -x $session & ;;
    terminology)
      "${clean[@]}" terminology -g 80x25 -T terminal-matrix --font="DejaVu Sans Mono/11" -e $session & ;;
    zutty)
      "${clean[@]}" zutty -geometry 80x25 -font DejaVuSansMono -fontsize 15 -title terminal-matrix \
        -e $session & ;;
    qterminal)
      # It keeps its size in its settings: the window is made large enough.
      "${clean[@]}" qterminal -e $session & ;;
    screen)
      # GNU screen in xterm's own (light) colours, no configuration of the user's.
      "${clean[@]}" xterm -T terminal-matrix -geometry 80x25 -fa "$font" -fs 11 \
        -e screen -c /dev/null -S matrix $session & ;;
    screen-truecolor)
      # GNU screen started from a terminal that says it takes 24-bit colours
      # (COLORTERM=truecolor in its shell, as gnome-terminal, konsole and
      # kitty set it; xterm takes 24-bit colours but sets none, so it is
      # set here): screen hands COLORTERM on to its windows but passes no
      # 24-bit colours itself.
      "${clean[@]}" xterm -T terminal-matrix -geometry 80x25 -fa "$font" -fs 11 \
        -e env COLORTERM=truecolor screen -c /dev/null -S matrix $session & ;;
    tmux)
      # One row more for tmux's status line, so that the pane is 80 x 25.
      printf 'set -g default-terminal tmux-256color\n' >"$out/tmux.conf"
      "${clean[@]}" xterm -T terminal-matrix -geometry 80x26 -fa "$font" -fs 11 \
        -e tmux -L matrix -f "$out/tmux.conf" new-session "$session" & ;;
    mosh)
      # mosh-server started by hand on the loopback address, as ssh would.
      local connect
      connect=$("${clean[@]}" LC_ALL=C.UTF-8 mosh-server new -i 127.0.0.1 -p 60001:60999 -- $session \
        2>"$out/mosh-server.log" | grep '^MOSH CONNECT')
      [ -n "$connect" ] || give_up "mosh-server did not start: $(tail -n 3 "$out/mosh-server.log")"
      set -- $connect
      "${clean[@]}" xterm -T terminal-matrix -geometry 80x25 -fa "$font" -fs 11 -bg black -fg grey \
        -e env MOSH_KEY="$4" LC_ALL=C.UTF-8 mosh-client 127.0.0.1 "$3" & ;;
  esac
  local terminal_process=$!
  export DISPLAY=$display

  wait_file "$out/tty" 45 || give_up "the session did not start in the terminal"
  # The terminal's window: the one the session named, else the focused one.
  local window=""
  for _ in $(seq 100); do
    window=$(xdotool search --onlyvisible --name terminal-matrix 2>/dev/null | head -n 1)
    [ -n "$window" ] && break
    sleep 0.1
  done
  [ -n "$window" ] || window=$(xdotool getactivewindow 2>/dev/null)
  [ -n "$window" ] || give_up "no window to be found"
  xdotool windowactivate --sync "$window" >/dev/null 2>&1 || xdotool windowfocus "$window" 2>/dev/null
  case "$emulator" in
    qterminal) xdotool windowsize --sync "$window" 1000 720 2>/dev/null ;;
    # A first start asks for a scale; its Done button has the focus.
    # and the terminal takes keys only once clicked.
    terminology) sleep 1; xdotool key Return mousemove --window "$window" 200 200 click 1 2>/dev/null ;;
  esac
  sleep 0.5
  touch "$out/go"

  # A screenshot of the whole X screen once it has stopped changing.
  screenshot() {
    local previous="" current
    for _ in $(seq 30); do
      sleep 0.15
      xwd -root -silent >"$out/$1.xwd" 2>/dev/null
      current=$(md5sum <"$out/$1.xwd")
      [ "$current" = "$previous" ] && break
      previous=$current
    done
    convert "xwd:$out/$1.xwd" "$out/$1.ppm"
    rm -f "$out/$1.xwd"
  }
  keep_png() { convert "$out/$1.ppm" "$out/$1.png"; }
  # tty in raw mode: the program has taken the terminal.
  wait_raw() {
    local tty
    tty=$(cat "$out/tty")
    for _ in $(seq 200); do
      stty -F "$tty" -a 2>/dev/null | grep -q -- '-icanon' && return 0
      sleep 0.05
    done
    return 1
  }
  keys() { xdotool key --clearmodifiers --delay 90 "$@" 2>/dev/null; }
  window_title() { xprop -id "$window" -notype _NET_WM_NAME 2>/dev/null | sed 's/^[^=]*= //'; }
  # The cursor's shape and blinking at the top-left of a cleared screen,
  # from eight screenshots over about three seconds, at uneven intervals
  # so that no blinking rhythm hides. The session has made sure that the
  # terminal read the clearing (its answer to a question sent after it);
  # the sample waits until the terminal has drawn it too: two screenshots
  # in a row of the screen cleared with the cursor at its top-left. A
  # cursor that never shows (up to about six seconds) is left for the
  # looks to tell.
  cursor_looks() {
    local drawn=0
    for _ in $(seq 40); do
      xwd -root -silent 2>/dev/null | convert xwd:- "$out/cleared.ppm"
      if "$matrix" cleared "$out/grid.ppm" "$rows" "$columns" "$out/cleared.ppm" >/dev/null; then
        drawn=$((drawn + 1))
        [ "$drawn" -ge 2 ] && break
      else
        drawn=0
      fi
      sleep 0.1
    done
    rm -f "$out/cleared.ppm"
    local shots=() n=0
    for pause in 0.13 0.29 0.17 0.37 0.21 0.31 0.23 0.41; do
      n=$((n + 1))
      xwd -root -silent 2>/dev/null | convert xwd:- "$out/cursor-$n.ppm"
      shots+=("$out/cursor-$n.ppm")
      sleep "$pause"
    done
    "$matrix" cursor "$out/grid.ppm" "$rows" "$columns" "${shots[@]}"
    rm -f "${shots[@]}"
  }
  local -a changed=()
  # Settings: stty -a and the cursor as they were before the program.
  compare_settings() {
    local program=$1 before=$2 after=$3
    if ! cmp -s "$out/$program.stty-before" "$out/$program.stty-after"; then
      changed+=("$program stty")
      note "$program: stty -a differs after: $(diff "$out/$program.stty-before" "$out/$program.stty-after" | grep '^>' | tr '\n' ' ')"
    fi
    if [ "$before" != "$after" ]; then
      changed+=("$program cursor")
      note "$program: the cursor was $before before, $after after"
    fi
  }

  wait_file "$out/grid.shown" 20 || give_up "no grid screen"
  screenshot grid
  touch "$out/grid.taken"
  wait_file "$out/palette.shown" 20 || give_up "no palette screen"
  screenshot palette
  touch "$out/palette.taken"
  local rows columns colourterm colours
  read -r rows columns <"$out/size"
  colourterm=$(cat "$out/colorterm")
  local sty
  sty=$(cat "$out/sty")
  note "terminal: TERM=$(cat "$out/term") COLORTERM=${colourterm:-unset}, $columns x $rows${sty:+, inside GNU screen}"
  # The colours the programs must draw in: 24-bit where COLORTERM asks for
  # them, except inside GNU screen, which passes none (whatever COLORTERM
  # it handed on); else the ANSI colours.
  colours=ansi
  [ "$colourterm" = truecolor ] && [ -z "$sty" ] && colours=truecolor
  # An entry without colours (colors below 8, or none): the monochrome look.
  [ "$(cat "$out/colors")" -lt 8 ] 2>/dev/null && colours=mono

  # tm4: the session, then the screen against the model.
  local title_before title_during title_after
  local cursor_before cursor_after
  wait_file "$out/tm4.cursor-before" 10 || give_up "no cleared screen before tm4"
  cursor_before=$(cursor_looks)
  title_before=$(window_title)
  touch "$out/tm4.cursor-before.taken"
  wait_file "$out/tm4.starting" 10 || give_up "tm4 did not start"
  wait_raw || note "tm4 never put the terminal in raw mode"
  keys space
  sleep 1
  keys i 1 2 3 4 Home Delete End BackSpace Left Insert 9 ctrl+Left 5 ctrl+Right 1 Return
  sleep 0.3
  keys r
  screenshot tm4
  keep_png tm4
  title_during=$(window_title)
  local cells number
  "$matrix" tm4 "$out/grid.ppm" "$out/palette.ppm" "$out/tm4.ppm" "$rows" "$columns" "$colours" \
    >"$out/tm4.check" 2>&1
  cells=$(sed -n 's/^cells //p' "$out/tm4.check")
  number=$(sed -n 's/^number //p' "$out/tm4.check")
  keys q y
  wait_file "$out/tm4.ended" 10 || note "tm4 did not end after q, y"
  cursor_after=$(cursor_looks)
  title_after=$(window_title)
  local title="same"
  compare_settings tm4 "$cursor_before" "$cursor_after"
  [ "$title_before" = "$title_during" ] || { title="tm4 changed"; note "tm4: window title '$title_before' was '$title_during' while it ran"; }
  [ "$title_before" = "$title_after" ] || { title="tm4 changed"; note "tm4: window title '$title_before' became '$title_after'"; }
  cmp -s "$out/tm4.pane-before" "$out/tm4.pane-after" ||
    { title="tm4 changed"; note "tm4: pane title '$(cat "$out/tm4.pane-before")' became '$(cat "$out/tm4.pane-after")'"; }
  [ "$(cat "$out/tm4.status" 2>/dev/null)" = 0 ] || note "tm4 ended with status $(cat "$out/tm4.status" 2>/dev/null)"
  touch "$out/tm4.looked"

  # raysweep: a screenshot once the first sweep is over (about a second
  # each), again a little later while that one still has black in it.
  wait_file "$out/raysweep.cursor-before" 10 || give_up "no cleared screen before raysweep"
  cursor_before=$(cursor_looks)
  touch "$out/raysweep.cursor-before.taken"
  wait_file "$out/raysweep.starting" 10 || give_up "raysweep did not start"
  # The title tm4 left (read now, raysweep could already have changed it).
  title_before=$title_after
  wait_raw || note "raysweep never put the terminal in raw mode"
  sleep 2.2
  local picture=""
  for attempt in 1 2 3; do
    xwd -root -silent >"$out/raysweep.xwd" 2>/dev/null
    convert "xwd:$out/raysweep.xwd" "$out/raysweep.ppm"
    rm -f "$out/raysweep.xwd"
    "$matrix" raysweep "$out/grid.ppm" "$out/palette.ppm" "$out/raysweep.ppm" "$rows" "$columns" \
      "$colours" >"$out/raysweep.check" 2>&1
    picture=$(sed -n 's/^picture //p' "$out/raysweep.check")
    case "$picture" in *"black inside"*) sleep 0.7 ;; *) break ;; esac
  done
  keep_png raysweep
  title_during=$(window_title)
  keys space
  wait_file "$out/raysweep.ended" 10 || note "raysweep did not end after the space bar"
  cursor_after=$(cursor_looks)
  title_after=$(window_title)
  compare_settings raysweep "$cursor_before" "$cursor_after"
  local raysweep_title_changed=""
  [ "$title_before" = "$title_during" ] ||
    { raysweep_title_changed=1; note "raysweep: window title '$title_before' was '$title_during' while it ran"; }
  [ "$title_before" = "$title_after" ] ||
    { raysweep_title_changed=1; note "raysweep: window title '$title_before' became '$title_after'"; }
  cmp -s "$out/raysweep.pane-before" "$out/raysweep.pane-after" ||
    { raysweep_title_changed=1; note "raysweep: pane title '$(cat "$out/raysweep.pane-before")' became '$(cat "$out/raysweep.pane-after")'"; }
  if [ -n "$raysweep_title_changed" ]; then
    [ "$title" = same ] && title="raysweep changed" || title="both changed"
  fi
  [ "$(cat "$out/raysweep.status" 2>/dev/null)" = 0 ] ||
    note "raysweep ended with status $(cat "$out/raysweep.status" 2>/dev/null)"
  local settings=same
  [ ${#changed[@]} -eq 0 ] || settings=$(IFS=,; echo "${changed[*]}")
  touch "$out/raysweep.looked"

  local verdict=pass
  case "$cells" in ok*) ;; *) verdict=FAIL; note "tm4 cells: $cells" ;; esac
  [ "$number" = 5931 ] || { verdict=FAIL; note "keys: the entry gave ${number:-nothing}, not 5931"; }
  [ "$settings" = same ] || verdict=FAIL
  [ "$title" = same ] || verdict=FAIL
  case "$picture" in
    ok*) ;;
    n/a*) note "raysweep: picture $picture" ;;
    *) verdict=FAIL; note "raysweep: ${picture:-no check}" ;;
  esac
  grep -q 'ended with status\|did not end\|never put' "$out/notes" && verdict=FAIL
  printf '%s|%s|%s|%s|%s|%s|%s\n' "$emulator" "${cells%% *}" "${number:-?}" "$settings" "$title" \
    "${picture%% *}" "$verdict" >"$out/result"
  wait "$terminal_process" 2>/dev/null
  # Only the pictures stay, as PNG (a few kilobytes each, not megabytes).
  keep_png grid
  keep_png palette
  rm -f "$out"/*.xwd "$out"/*.ppm
  return 0
}

if [ "${1-}" = --one ]; then
  run_one "$2" "$3" "$4"
  exit 0
fi

# ---------------------------------------------------------------------------
# The matrix.
emulators=""
build=""
keep=""
while [ $# -gt 0 ]; do
  case "$1" in
    --quick) emulators=$quick_emulators ;;
    --build) build=$(from_caller "$2"); shift ;;
    --keep) keep=$(from_caller "$2"); shift ;;
    -h | --help) sed -n '2,/^set -u/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
    -*) echo "terminals: unknown option $1" >&2; exit 2 ;;
    *) needs "$1" >/dev/null || { echo "terminals: no emulator '$1' ($all_emulators)" >&2; exit 2; }
       emulators="$emulators $1" ;;
  esac
  shift
done
[ -n "$emulators" ] || emulators=$all_emulators

for tool in Xvfb openbox xdotool xwd convert xprop; do
  command -v "$tool" >/dev/null || { echo "terminals: $tool is missing (scripts/setup.sh installs it)" >&2; exit 1; }
done
if [ -z "$build" ]; then
  build=$root/build
  # terminal_matrix is one of the test tools: asked for, so that a missing
  # one is named.
  scripts/build.sh -DBUILD_TESTING=ON tm4 raysweep terminal_matrix >/dev/null || exit 1
fi
build=$(cd "$build" && pwd)
for program in tm4 raysweep terminal_matrix; do
  [ -x "$build/$program" ] || { echo "terminals: $build/$program is not built" >&2; exit 1; }
done

if [ -n "$keep" ]; then
  mkdir -p "$keep"
  work=$(cd "$keep" && pwd)
else
  work=$(mktemp -d /tmp/terminals.XXXXXX)
fi

failed=0
results=()
# Stopped from outside: the emulator run in progress ends everything it started.
running=""
trap '[ -n "$running" ] && kill "$running" 2>/dev/null && wait "$running"; exit 130' INT TERM HUP
for emulator in $emulators; do
  missing=""
  for program in $(needs "$emulator"); do
    command -v "$program" >/dev/null || missing="$missing $program"
  done
  if [ -n "$missing" ]; then
    results+=("$emulator|-|-|-|-|-|skipped (no$missing)")
    continue
  fi
  out=$work/$emulator
  rm -rf "$out"
  mkdir -p "$out"
  "$build/terminal_matrix" contain "$emulator_seconds" "$0" --one "$emulator" "$out" "$build" \
    </dev/null >"$out/run.log" 2>&1 &
  running=$!
  wait "$running"
  running=""
  if [ -s "$out/result" ]; then
    results+=("$(cat "$out/result")")
  else
    results+=("$emulator|-|-|-|-|-|FAIL")
    echo "did not finish within ${emulator_seconds} s" >>"$out/notes"
  fi
  case "${results[-1]}" in *FAIL) failed=1 ;; esac
  echo "terminals: $(echo "${results[-1]}" | cut -d'|' -f1,7 | tr '|' ' ')" >&2
done

format='%-15s %-9s %-5s %-28s %-17s %-9s %s\n'
echo
# shellcheck disable=SC2059
printf "$format" emulator "tm4 cells" keys settings title raysweep verdict
for line in "${results[@]}"; do
  IFS='|' read -r name cells keys settings title picture verdict <<<"$line"
  # shellcheck disable=SC2059
  printf "$format" "$name" "$cells" "$keys" "$settings" "$title" "$picture" "$verdict"
done
for line in "${results[@]}"; do
  name=${line%%|*}
  [ -s "$work/$name/notes" ] || continue
  echo
  echo "$name:"
  sed 's/^/  /' "$work/$name/notes"
done
echo
if [ "$failed" -ne 0 ]; then
  echo "terminals: screenshots and logs in $work"
  exit 1
fi
[ -n "$keep" ] && echo "terminals: screenshots and logs in $work" || rm -rf "$work"
exit 0
