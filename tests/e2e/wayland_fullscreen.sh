#!/usr/bin/env bash
# Full screen on Wayland puts the picture where X11 puts it: the real program with the 640 x 480
# clip on a 1280 x 900 screen, first under Xvfb and openbox, then as a native client of weston
# (X11 backend inside Xvfb, pixman renderer). In full screen the picture's extent is read from a
# screenshot (what is not black above the row of controls) and must be the same on both, over the
# whole height above the row, centred and with the clip's 4:3 kept. Weston gives the window the
# screen's size only after the program has placed its row, so this holds only when the layout
# follows the size the window really gets. "x 2" from full screen then gives the x 2 window
# (888 x 755), not the size the window had before full screen.
set -euo pipefail
program=$1
source_dir=$2
media_dir=$3
source "$(dirname "$0")/weston_work.sh"
weston_work clip640.mpg

cat >"$work/common.sh" <<'COMMON'
set -euo pipefail
fail() { echo "FAIL: $*" >&2; cp "$work/last.png" "${TD_KEEP_FAILED_SHOT:-/dev/null}" 2>/dev/null || true; exit 1; }
shot() { import -window root "$work/last.png"; echo "$work/last.png"; }
# The picture's extent in full screen, as "width height left top": what is not black above the
# row of controls (the bottom 40 pixels). Compression leaves the clip's dark edges a little above
# black, and the opening removes the pointer's sprite and the counter's thin text.
extent() {
  convert "$1" -crop 1280x860+0+0 +repage -alpha off -fuzz 15% -fill black -opaque black \
    -fill white +opaque black -morphology Open Square:5 -bordercolor black -border 1 \
    -trim -format '%w %h %[fx:page.x-1] %[fx:page.y-1]' info: 2>/dev/null || echo "0 0 0 0"
}
# Waits (at most 5 s) until the picture's extent is as wanted ("" for any that is no longer the
# one given as $2); prints it.
wait_extent() {
  local want=$1 old=${2:-} got=""
  for _ in $(seq 50); do
    got=$(extent "$(shot)")
    if [ -n "$want" ]; then [ "$got" = "$want" ] && break
    elif [ "$got" != "$old" ] && [ "$got" != "0 0 0 0" ]; then
      # settled: the same twice in a row
      sleep 0.3; [ "$(extent "$(shot)")" = "$got" ] && break
    fi
    sleep 0.1
  done
  echo "$got"
}
COMMON

# X11: the reference.
cat >"$work/x11.sh" <<'X11'
work=$1; program=$2
source "$work/common.sh"
cd "$work/run"
openbox >/dev/null 2>&1 &
"$program" clip640.mpg >"$work/program-x11.log" 2>&1 &
pid=$!
trap 'kill $pid 2>/dev/null || true' EXIT
window=$(timeout 20 xdotool search --sync --name '^Tesaly Decoder$' | head -n 1)
for _ in $(seq 50); do
  eval "$(xdotool getwindowgeometry --shell "$window")"
  [ "$WIDTH,$HEIGHT" = 648,579 ] && break
  sleep 0.1
done
[ "$WIDTH,$HEIGHT" = 648,579 ] || fail "X11: the window is $WIDTH x $HEIGHT, not 648 x 579"
before=$(extent "$(shot)")
xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
xdotool key --window "$window" f
wait_extent "" "$before"
X11
x11=$(xvfb-run -a -s "-screen 0 1280x900x24" bash "$work/x11.sh" "$work" "$program")
read -r w h x y <<<"$x11"
echo "X11 full screen: picture ${w} x ${h} at ${x},${y}"
# Over the whole height above the row (the picture control spans 2 to 900 - 35), 4:3 and centred.
[ "$y" -le 4 ] && [ $((y + h)) -ge 858 ] || { echo "FAIL: X11: the picture does not fill the height"; exit 1; }
[ $((w * 300 / h)) -ge 396 ] && [ $((w * 300 / h)) -le 404 ] || { echo "FAIL: X11: the picture is not 4:3"; exit 1; }
margin=$(((x - 0) - (1280 - x - w)))
[ "${margin#-}" -le 6 ] || { echo "FAIL: X11: the picture is not centred (margins differ by $margin)"; exit 1; }

# Wayland: the same picture.
cat >"$work/wayland.sh" <<'WAYLAND'
work=$1; program=$2; reference=$3
source "$work/common.sh"
export XDG_RUNTIME_DIR=$work/xdg
weston --config="$work/weston.ini" --backend=x11-backend.so --use-pixman --socket=td-wayland \
  --width=1280 --height=900 >"$work/weston.log" 2>&1 &
weston_pid=$!
trap 'kill ${pid:-} $weston_pid 2>/dev/null || true' EXIT
for _ in $(seq 100); do [ -S "$XDG_RUNTIME_DIR/td-wayland" ] && break; sleep 0.1; done
[ -S "$XDG_RUNTIME_DIR/td-wayland" ] || fail "weston did not start: $(tail -5 "$work/weston.log")"
export WAYLAND_DISPLAY=td-wayland QT_QPA_PLATFORM=wayland
box() {
  convert "$1" -alpha off -fill white +opaque '#102030' -fill black -opaque '#102030' \
    -morphology Open Square:9 -bordercolor black -border 1 \
    -trim -format '%w %h %[fx:page.x-1] %[fx:page.y-1]' info: 2>/dev/null || echo "0 0 0 0"
}
wait_size() {
  local want=$1 got=""
  for _ in $(seq 50); do
    got=$(box "$(shot)")
    [ "${got% * *}" = "$want" ] && { echo "$got"; return 0; }
    sleep 0.1
  done
  fail "window is ${got% * *}, not $want"
}
weston_window() { xwininfo -root -children | awk '/Weston Compositor/ { print $1; exit }'; }
cd "$work/run"
"$program" clip640.mpg >"$work/program-wayland.log" 2>&1 &
pid=$!
at=$(wait_size "648 579") || exit 1
read -r w h x y <<<"$at"
# Focus: a left click on the picture (weston's pointer follows the X pointer's moves).
xdotool mousemove --window "$(weston_window)" 0 0 sleep 0.1 \
  mousemove --window "$(weston_window)" $((x + 300)) $((y + 100)) sleep 0.1 click 1
xdotool key f
wait_size "1280 900" >/dev/null || exit 1
got=$(wait_extent "$reference")
echo "Wayland full screen: picture ${got% * *} at $(echo "$got" | awk '{ print $3 "," $4 }')"
[ "$got" = "$reference" ] || fail "the picture is $got on Wayland, $reference on X11"
xdotool key 2
sleep 0.5
# Weston keeps the window's top-left: the part of it on the output is measured.
at=$(wait_size "$((1280 - x < 888 ? 1280 - x : 888)) $((900 - y < 755 ? 900 - y : 755))") || exit 1
echo "x 2 after full screen: ${at% * *} on the output"
WAYLAND
xvfb-run -a -s "-screen 0 1280x900x24" bash "$work/wayland.sh" "$work" "$program" "$x11"
echo "full screen on Wayland as on X11, x 2 after it: ok"
