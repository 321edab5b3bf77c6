#!/usr/bin/env bash
# The real program as a native Wayland client of a real compositor: weston with its X11 backend
# inside Xvfb (so that xdotool can type and click into weston's output window), the pixman
# renderer, a plain background and no panel. Each step is checked on a screenshot of weston's
# output: the window's box is what is not background.
#   - a clip named on the command line opens at 360 x 336, plays, and its picture shows the clip's
#     colours at full strength (a picture with alpha left at 0 is blended with the background);
#   - full screen covers the output; "x 1" and Escape come back to the right size with the size
#     buttons as they were, also after "x 2";
#   - "-" minimises without coming back by itself, from a window and from full screen;
#   - Exit ends the program with status 0.
set -euo pipefail
program=$1
source_dir=$2
media_dir=$3
source "$(dirname "$0")/weston_work.sh"
weston_work clip352.mpg

cat >"$work/session.sh" <<'SESSION'
set -euo pipefail
work=$1
program=$2
export XDG_RUNTIME_DIR=$work/xdg
fail() { echo "FAIL: $*" >&2; cp "$work/last.png" "${TD_KEEP_FAILED_SHOT:-/dev/null}" 2>/dev/null || true; exit 1; }

weston --config="$work/weston.ini" --backend=x11-backend.so --use-pixman --socket=td-wayland \
  --width=1024 --height=768 >"$work/weston.log" 2>&1 &
weston_pid=$!
trap 'kill ${pid:-} $weston_pid 2>/dev/null || true' EXIT
for _ in $(seq 100); do [ -S "$XDG_RUNTIME_DIR/td-wayland" ] && break; sleep 0.1; done
[ -S "$XDG_RUNTIME_DIR/td-wayland" ] || fail "weston did not start: $(tail -5 "$work/weston.log")"
export WAYLAND_DISPLAY=td-wayland QT_QPA_PLATFORM=wayland

# Takes a screenshot of weston's output into last.png and prints its name.
shot() { import -window root "$work/last.png"; echo "$work/last.png"; }
# The window's box in a screenshot: width height left top. What is not background is the window
# and the pointer's sprite, which weston draws into its output; an opening with a square larger
# than the sprite's width removes the sprite and leaves the window's rectangle as it is.
box() {
  convert "$1" -alpha off -fill white +opaque '#102030' -fill black -opaque '#102030' \
    -morphology Open Square:9 -bordercolor black -border 1 \
    -trim -format '%w %h %[fx:page.x-1] %[fx:page.y-1]' info: 2>/dev/null || echo "0 0 0 0"
}
# Waits until the window's box has the size given (w h); prints the box.
wait_size() {
  local want=$1 got=""
  for _ in $(seq 50); do
    got=$(box "$(shot)")
    [ "${got% * *}" = "$want" ] && { echo "$got"; return 0; }
    sleep 0.1
  done
  fail "window is ${got% * *}, not $want"
}
# The colour of one pixel of the last screenshot as r,g,b.
pixel() { convert "$work/last.png" -crop "1x1+$1+$2" -depth 8 -format '%[fx:int(255*r)],%[fx:int(255*g)],%[fx:int(255*b)]' info:; }
# A part of the last screenshot, for comparing the size buttons before and after.
crop() { convert "$work/last.png" -crop "$1" +repage "$2"; }
same() { [ "$(compare -metric AE "$1" "$2" null: 2>&1 || true)" = 0 ]; }
weston_window() { xwininfo -root -children | awk '/Weston Compositor/ { print $1; exit }'; }
# Weston's pointer follows the X pointer's moves, not its place, and is put back in its corner
# after full screen: a move to the corner first brings both to the same place.
click() {
  xdotool mousemove --window "$(weston_window)" 0 0 sleep 0.1 mousemove --window "$(weston_window)" "$1" "$2" \
    sleep 0.1 click 1
}
key() { xdotool key "$1"; sleep 0.3; }

cd "$work/run"
"$program" clip352.mpg >"$work/program.log" 2>&1 &
pid=$!
at=$(wait_size "360 336") || exit 1
read -r w h x y <<<"$at"
echo "opened at 360 x 336 ($x,$y)"
# Focus: a left click on the picture opens nothing.
click $((x + 180)) $((y + 100))
# The size buttons "x 1", "x 2" as the layout places them: right end of the speed/colour row.
buttons="60x20+$((x + 270))+$((y + 275))"
crop "$buttons" "$work/size-buttons-1.png"

key space
sleep 1
shot >/dev/null
# The clip's first bar is pure red and its third pure yellow: opaque pictures keep them so. A
# moving band crosses the bars, so most, not all, of four points down each bar must match.
bar_matches() {  # name, x: how many of four points down the bar show its colour
  local matched=0 colour r g b
  for dy in 50 110 170 215; do
    colour=$(pixel "$2" $((y + dy)))
    IFS=, read -r r g b <<<"$colour"
    case $1 in
      red) [ "$r" -ge 200 ] && [ "$g" -le 60 ] && [ "$b" -le 60 ] && matched=$((matched + 1)) ;;
      yellow) [ "$r" -ge 200 ] && [ "$g" -ge 200 ] && [ "$b" -le 60 ] && matched=$((matched + 1)) ;;
    esac
  done
  echo $matched
}
for bar in "red $((x + 40))" "yellow $((x + 130))"; do
  set -- $bar
  [ "$(bar_matches "$1" "$2")" -ge 3 ] || fail "the $1 bar is not $1 at x $2"
done
echo "playing, the picture's colours are full: ok"

key f
wait_size "1024 768" >/dev/null || exit 1
echo "full screen covers the output: ok"
key 1
at=$(wait_size "360 336") || exit 1
read -r w h x y <<<"$at"
sleep 0.5
at=$(wait_size "360 336") || exit 1
read -r w h x y <<<"$at"
crop "$buttons" "$work/size-buttons-back.png"
buttons="60x20+$((x + 270))+$((y + 275))"
crop "$buttons" "$work/size-buttons-back.png"
same "$work/size-buttons-1.png" "$work/size-buttons-back.png" || fail "the size buttons differ after full screen"
echo "x 1 after full screen: 360 x 336, size buttons as before: ok"

key 2
at=$(wait_size "712 579") || exit 1
read -r w h x y <<<"$at"
key f
wait_size "1024 768" >/dev/null || exit 1
key Escape
sleep 0.5
at=$(wait_size "712 579") || exit 1
read -r w h x y <<<"$at"
echo "Escape from full screen back to x 2: 712 x 579: ok"
key 1
at=$(wait_size "360 336") || exit 1
read -r w h x y <<<"$at"

# Minimise: the window goes and stays gone; nothing brings it back by itself.
click $((x + 4 + 3 + 12 * 20 + 10)) $((y + 336 - 4 - 10))
sleep 1.5
[ "$(box "$(shot)")" != "360 336 $x $y" ] || fail "the window came back after minimising"
kill -0 $pid || fail "the program ended on minimise"
echo "minimised and stays so: ok"

# The same from full screen, in a new start (weston has no task bar to restore from): the "-" of
# the full-screen row, 20 pixels wide at 220 from the left, 30 from the bottom.
kill $pid; wait $pid 2>/dev/null || true
"$program" clip352.mpg >"$work/program-full.log" 2>&1 &
pid=$!
at=$(wait_size "360 336") || exit 1
read -r w h x y <<<"$at"
click $((x + 180)) $((y + 100))
key f
wait_size "1024 768" >/dev/null || exit 1
click 230 748
sleep 1.5
# Weston may leave the black backdrop of full screen; the window's own row of controls (some
# thousands of pixels) must be gone from the bottom of the output, the pointer's sprite aside.
shot >/dev/null
lit=$(convert "$work/last.png" -crop 1024x30+0+738 +repage -fill black -opaque '#102030' -fill white +opaque black \
  -format '%[fx:int(mean*w*h)]' info:)
[ "$lit" -lt 300 ] || fail "the window came back to full screen after minimising ($lit pixels lit in its row)"
kill -0 $pid || fail "the program ended on minimise"
echo "minimised from full screen and stays so: ok"

# Exit: a new start (weston has no task bar to restore from), then the Exit button.
kill $pid; wait $pid 2>/dev/null || true
"$program" clip352.mpg >"$work/program2.log" 2>&1 &
pid=$!
at=$(wait_size "360 336") || exit 1
read -r w h x y <<<"$at"
click $((x + 4 + 3 + 11 * 20 + 10)) $((y + 336 - 4 - 10))
for _ in $(seq 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
status=0
wait $pid || status=$?
[ "$status" = 0 ] || fail "Exit ended the program with status $status"
echo "Exit: status 0: ok"
SESSION

xvfb-run -a -s "-screen 0 1024x768x24" bash "$work/session.sh" "$work" "$program"
