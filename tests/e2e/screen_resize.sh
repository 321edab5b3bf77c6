#!/usr/bin/env bash
# The screen changes its size under the real program (X11, openbox): xrandr on an Xephyr server
# (Xvfb offers one size only) nested in Xvfb. The 640 x 480 clip in "x 2" (888 x 755):
#   - 1280 x 1024 to 1024 x 768: the window, which would reach past the new edges, is moved back
#     onto the screen with its size;
#   - to 800 x 600: it is shrunk with its aspect kept to fit;
#   - back to 1280 x 1024: it has the x 2 size again;
#   - in full screen, 1280 x 1024 to 1024 x 768: the window covers the new screen, the picture
#     fills the height above the row, centred, and the row lies along the new bottom edge; no
#     "Can't resize" message comes up.
set -euo pipefail
program=$1
source_dir=$2
media_dir=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/run/example"
cp "$source_dir/example/Logo256.avi" "$work/run/example/"
cp "$media_dir/clip640.mpg" "$work/run/"

cat >"$work/session.sh" <<'SESSION'
set -euo pipefail
work=$1; program=$2
fail() { echo "FAIL: $*" >&2; exit 1; }
# A display number below 10 that is free (programs take :10 and up for remote displays).
for n in 9 8 7 6 5 4 3 2 1; do [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || { display=:$n; break; }; done
[ -n "${display:-}" ] || fail "no free display below :10"
Xephyr "$display" -screen 1280x1024 -resizeable -ac -noreset >"$work/xephyr.log" 2>&1 &
xephyr_pid=$!
trap 'kill ${pid:-} ${openbox_pid:-} $xephyr_pid 2>/dev/null || true' EXIT
export DISPLAY=$display
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
xdpyinfo >/dev/null 2>&1 || fail "Xephyr did not start: $(tail -3 "$work/xephyr.log")"
openbox >/dev/null 2>&1 &
openbox_pid=$!
cd "$work/run"
"$program" clip640.mpg >"$work/program.log" 2>&1 &
pid=$!
window=$(timeout 20 xdotool search --sync --name '^Tesaly Decoder$' | head -n 1)
where() { eval "$(xdotool getwindowgeometry --shell "$window")"; echo "$X $Y $WIDTH $HEIGHT"; }
# Waits (at most 5 s) until the test "$1" on X Y WIDTH HEIGHT holds; prints the geometry.
wait_geometry() {
  for _ in $(seq 50); do
    eval "$(xdotool getwindowgeometry --shell "$window")"
    eval "$1" && break
    sleep 0.1
  done
  echo "$X $Y $WIDTH $HEIGHT"
}
# Runs wait_geometry and keeps X Y WIDTH HEIGHT in this shell; prints them.
settle() { at=$(wait_geometry "$1"); read -r X Y WIDTH HEIGHT <<<"$at"; echo "$at"; }
screen() {
  xrandr -s "$1" 2>/dev/null
  [ "$(xdpyinfo | awk '/dimensions/ { print $2; exit }')" = "$1" ] || fail "the screen did not become $1"
}
inside() { [ "$X" -ge 0 ] && [ "$Y" -ge 0 ] && [ $((X + WIDTH)) -le "$1" ] && [ $((Y + HEIGHT)) -le "$2" ]; }

settle '[ "$WIDTH,$HEIGHT" = 648,579 ]' >/dev/null
[ "$WIDTH,$HEIGHT" = 648,579 ] || fail "the window is $WIDTH x $HEIGHT, not 648 x 579"
xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
xdotool key --window "$window" 2
settle '[ "$WIDTH,$HEIGHT" = 888,755 ]' >/dev/null
xdotool windowmove --sync "$window" 300 200 >/dev/null 2>&1 || true
settle '[ "$X,$Y" = 300,200 ]' >/dev/null
echo "x 2 on 1280 x 1024: $at"
[ "$at" = "300 200 888 755" ] || fail "x 2 is not 888 x 755 at 300,200"

screen 1024x768
settle 'inside 1024 768' >/dev/null
echo "screen 1024 x 768: $at"
inside 1024 768 || fail "the window is not within the 1024 x 768 screen"
[ "$WIDTH,$HEIGHT" = 888,755 ] || fail "the window that fits lost its size"

screen 800x600
settle 'inside 800 600' >/dev/null
echo "screen 800 x 600: $at"
inside 800 600 || fail "the window is not within the 800 x 600 screen"
# 888 x 755 scaled into 800 x 600 with its aspect kept.
[ "$WIDTH,$HEIGHT" = 705,600 ] || fail "the window is $WIDTH x $HEIGHT, not 705 x 600"

screen 1280x1024
settle '[ "$WIDTH,$HEIGHT" = 888,755 ]' >/dev/null
echo "screen 1280 x 1024 again: $at"
[ "$WIDTH,$HEIGHT" = 888,755 ] || fail "x 2 did not get its size back"

xdotool key --window "$window" f
settle '[ "$X,$Y,$WIDTH,$HEIGHT" = 0,0,1280,1024 ]' >/dev/null
[ "$X,$Y,$WIDTH,$HEIGHT" = 0,0,1280,1024 ] || fail "full screen does not cover 1280 x 1024"
sleep 0.5
screen 1024x768
settle '[ "$X,$Y,$WIDTH,$HEIGHT" = 0,0,1024,768 ]' >/dev/null
echo "full screen on 1024 x 768: $at"
[ "$at" = "0 0 1024 768" ] || fail "full screen does not cover the new screen"
sleep 1
import -window root "$work/full.png"
# The picture: what is not black above the row (the bottom 40 pixels).
read -r w h x y <<<"$(convert "$work/full.png" -crop 1024x728+0+0 +repage -alpha off -fuzz 15% -fill black -opaque black \
  -fill white +opaque black -morphology Open Square:5 -bordercolor black -border 1 \
  -trim -format '%w %h %[fx:page.x-1] %[fx:page.y-1]' info:)"
echo "picture ${w} x ${h} at ${x},${y}"
[ "$y" -le 4 ] && [ $((y + h)) -ge 724 ] || fail "the picture does not fill the height above the row"
[ $((w * 300 / h)) -ge 396 ] && [ $((w * 300 / h)) -le 404 ] || fail "the picture is not 4:3"
margin=$((x - (1024 - x - w)))
[ "${margin#-}" -le 6 ] || fail "the picture is not centred (margins differ by $margin)"
# The row along the new bottom: its controls are lit between 768 - 30 and 768 - 10.
lit=$(convert "$work/full.png" -crop 1024x20+0+738 +repage -fill black -opaque black -fill white +opaque black \
  -format '%[fx:int(mean*w*h)]' info:)
[ "$lit" -gt 2000 ] || fail "no row of controls along the bottom ($lit pixels lit)"
# The window manager's list of top-level windows: the player's alone, no message box.
managed=$(xprop -root _NET_CLIENT_LIST | tr ',' '\n' | grep -c 0x || true)
[ "$managed" = 1 ] || fail "$managed top-level windows: the change was taken for a resize"
SESSION

xvfb-run -a -s "-screen 0 1600x1200x24" bash "$work/session.sh" "$work" "$program"
echo "screen changes followed: ok"
