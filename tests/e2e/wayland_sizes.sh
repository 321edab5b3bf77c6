#!/usr/bin/env bash
# "x 1" and "x 2" on Wayland fit the screen as on X11: the real program first under Xvfb and
# openbox (the reference: there the program places its window itself), then as a native client
# of weston (X11 backend inside Xvfb, pixman renderer, no panel) on an output of the same size.
# The window's size is read from the program's own protocol messages (WAYLAND_DEBUG, the xdg
# surface's window geometry) and its place on the output from a screenshot.
#   - 768 x 576 on 800 x 600: "x 1" and "x 2" are both shrunk to fit, the same sizes as on X11;
#   - 640 x 480 on 1024 x 768: "x 2" fits as it is (888 x 755, as on X11).
# Where the window shows is weston's choice: it places a window when it first shows (at the
# start-up logo's size, wholly on the output) and keeps its top-left when it grows, and xdg-shell
# gives a client no way to ask for a position. The screenshot must show exactly the part of the
# window that lies on the output from that top-left; what lies beyond is measured and reported.
set -euo pipefail
program=$1
source_dir=$2
media_dir=$3
source "$(dirname "$0")/weston_work.sh"
weston_work clip640.mpg
cp "$media_dir/clip768.avi" "$work/run/"

cat >"$work/common.sh" <<'COMMON'
set -euo pipefail
fail() { echo "FAIL: $*" >&2; cp "$work/last.png" "${TD_KEEP_FAILED_SHOT:-/dev/null}" 2>/dev/null || true; exit 1; }
shot() { import -window root "$work/last.png"; echo "$work/last.png"; }
COMMON

# X11: the sizes "x 1" and "x 2" give, as "w h" each, and whether the window is wholly on the screen.
cat >"$work/x11.sh" <<'X11'
work=$1; program=$2; clip=$3; screen_w=$4; screen_h=$5
source "$work/common.sh"
cd "$work/run"
openbox >/dev/null 2>&1 &
"$program" "$clip" >"$work/program-x11.log" 2>&1 &
pid=$!
trap 'kill $pid 2>/dev/null || true' EXIT
window=$(timeout 20 xdotool search --sync --name '^Tesaly Decoder$' | head -n 1)
# The size once the clip is open and the window has settled: the same twice in a row.
settled() {
  local last="" now
  for _ in $(seq 50); do
    eval "$(xdotool getwindowgeometry --shell "$window")"
    now="$WIDTH $HEIGHT $X $Y"
    [ "$now" = "$last" ] && [ "$WIDTH" != 360 ] && { echo "$now"; return 0; }
    last=$now
    sleep 0.2
  done
  fail "X11: the window did not settle ($now)"
}
on_screen() {  # w h x y
  [ "$3" -ge 0 ] && [ "$4" -ge 0 ] && [ $(($3 + $1)) -le "$screen_w" ] && [ $(($4 + $2)) -le "$screen_h" ] ||
    fail "X11: the window ($*) is not wholly on the $screen_w x $screen_h screen"
}
read -r w1 h1 x1 y1 <<<"$(settled)"
on_screen "$w1" "$h1" "$x1" "$y1"
xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
xdotool key --window "$window" 2
for _ in $(seq 50); do read -r w2 h2 x2 y2 <<<"$(settled)"; [ "$w2 $h2" != "$w1 $h1" ] && break; sleep 0.1; done
on_screen "$w2" "$h2" "$x2" "$y2"
echo "$w1 $h1 $w2 $h2"
X11

cat >"$work/wayland.sh" <<'WAYLAND'
work=$1; program=$2; clip=$3; screen_w=$4; screen_h=$5; w1=$6; h1=$7; w2=$8; h2=$9
source "$work/common.sh"
export XDG_RUNTIME_DIR=$work/xdg
weston --config="$work/weston.ini" --backend=x11-backend.so --use-pixman --socket=td-wayland \
  --width="$screen_w" --height="$screen_h" >"$work/weston.log" 2>&1 &
weston_pid=$!
trap 'kill ${pid:-} $weston_pid 2>/dev/null || true' EXIT
for _ in $(seq 100); do [ -S "$XDG_RUNTIME_DIR/td-wayland" ] && break; sleep 0.1; done
[ -S "$XDG_RUNTIME_DIR/td-wayland" ] || fail "weston did not start: $(tail -5 "$work/weston.log")"
export WAYLAND_DISPLAY=td-wayland QT_QPA_PLATFORM=wayland
# The window's box on the output: what is not background.
box() {
  convert "$1" -alpha off -fill white +opaque '#102030' -fill black -opaque '#102030' \
    -morphology Open Square:9 -bordercolor black -border 1 \
    -trim -format '%w %h %[fx:page.x-1] %[fx:page.y-1]' info: 2>/dev/null || echo "0 0 0 0"
}
# The window's size as the program last told weston: "w h".
told() { grep -o -- '-> xdg_surface@[0-9]*\.set_window_geometry(0, 0, [0-9]*, [0-9]*)' "$log" | tail -1 | sed 's/.*0, 0, \([0-9]*\), \([0-9]*\))/\1 \2/'; }
# Waits until the program has told the size given and the screenshot shows the part of a window
# of that size that lies on the output from the top-left it shows; prints "x y visible_w visible_h".
wait_window() {  # w h
  local got="" shown="" bw bh x y vw vh
  for _ in $(seq 50); do
    got=$(told)
    shown=$(box "$(shot)")
    read -r bw bh x y <<<"$shown"
    vw=$((screen_w - x < $1 ? screen_w - x : $1))
    vh=$((screen_h - y < $2 ? screen_h - y : $2))
    [ "$got" = "$1 $2" ] && [ "$bw $bh" = "$vw $vh" ] && { echo "$x $y $vw $vh"; return 0; }
    sleep 0.1
  done
  fail "the program told $got (not $1 $2), the output shows $shown"
}
# What is on the output of a window of the size given at the place given.
report() {  # what w h x y visible_w visible_h
  if [ "$6 $7" = "$2 $3" ]; then
    echo "Wayland $1: $2 x $3 at $4,$5, wholly on the $screen_w x $screen_h output"
  else
    # The transport row takes the window's bottom 24 rows.
    local row="part of the transport row among them"
    [ $(($3 - $7)) -ge 24 ] && row="the transport row among them"
    [ "$3" = "$7" ] && row="the transport row shows"
    echo "Wayland $1: $2 x $3 at $4,$5 on the $screen_w x $screen_h output: $(($2 - $6)) columns on the right" \
      "and $(($3 - $7)) rows at the bottom ($row) lie beyond it"
  fi
}
weston_window() { xwininfo -root -children | awk '/Weston Compositor/ { print $1; exit }'; }
cd "$work/run"
log=$work/program-wayland-$clip.log
WAYLAND_DEBUG=1 "$program" "$clip" >"$log" 2>&1 &
pid=$!
# Weston places the window when it first shows, at the size of the start-up logo (360 x 336),
# wholly on the output; the clip's "x 1" follows.
for _ in $(seq 100); do [ "$(told)" = "$w1 $h1" ] && break; sleep 0.1; done
read -r x y visible_w visible_h <<<"$(wait_window "$w1" "$h1")"
report "x 1" "$w1" "$h1" "$x" "$y" "$visible_w" "$visible_h"
# Focus for the key: a click on the picture (weston's pointer follows the X pointer's moves).
xdotool mousemove --window "$(weston_window)" 0 0 sleep 0.1 \
  mousemove --window "$(weston_window)" $((x + visible_w / 2)) $((y + visible_h / 3)) sleep 0.1 click 1
xdotool key 2
read -r x2 y2 visible_w visible_h <<<"$(wait_window "$w2" "$h2")"
report "x 2" "$w2" "$h2" "$x2" "$y2" "$visible_w" "$visible_h"
[ "$x2 $y2" = "$x $y" ] || fail "weston moved the window from $x,$y to $x2,$y2"
echo "weston keeps the window's top-left $x,$y when it grows: ok"
WAYLAND

run() {  # clip, screen w, screen h
  local sizes
  sizes=$(xvfb-run -a -s "-screen 0 ${2}x${3}x24" bash "$work/x11.sh" "$work" "$program" "$1" "$2" "$3")
  read -r w1 h1 w2 h2 <<<"$sizes"
  echo "$1 on $2 x $3, X11: x 1 $w1 x $h1, x 2 $w2 x $h2, wholly on the screen"
  xvfb-run -a -s "-screen 0 ${2}x${3}x24" bash "$work/wayland.sh" "$work" "$program" "$1" "$2" "$3" "$w1" "$h1" "$w2" "$h2"
}

# Larger than the screen: both sizes shrunk to fit.
run clip768.avi 800 600
echo "x 1 and x 2 of 768 x 576 shrunk to fit 800 x 600 as on X11 ($w1 x $h1, $w2 x $h2): ok"
# Smaller: x 2 fits as it is.
run clip640.mpg 1024 768
[ "$w2 $h2" = "888 755" ] || { echo "FAIL: x 2 of 640 x 480 is $w2 x $h2 on X11, not 888 x 755"; exit 1; }
echo "x 2 of 640 x 480 fits 1024 x 768 as on X11 (888 x 755): ok"
