#!/usr/bin/env bash
# The real program under Xvfb and openbox, driven with the mouse and the keyboard and checked on
# screenshots: a clip chosen in the real file dialog shows its first picture and gives the window
# the clip's size; Play advances the picture and Pause holds it; step forward and back move it by
# the five frames of a step and fast rewind goes back to the first picture; a click on the position
# slider shows the picture under the pointer; "Size2" doubles the picture and "Size1" brings it
# back; a colour button changes the window's colours; Exit ends the program with status 0.
#
# The frame number is read from the strip scripts/make-test-media stamps on every picture of the
# clip (td-read-frame, tests/support/FrameStrip.h).
#
# Usage: play_through_dialog.sh PROGRAM SOURCE_DIR TD_READ_FRAME, with TD_TEST_MEDIA set.
set -euo pipefail
program=$1
source_dir=$2
reader=$3
media=${TD_TEST_MEDIA:?TD_TEST_MEDIA must name the folder of the generated test clips}
# 320 x 240, 29.97 fps, 90 pictures. Its window size differs from the logo's (352 x 240), so the
# window visibly takes the opened clip's size.
clip="$media/clip320.mpg"
[ -f "$clip" ] || { echo "$clip is missing (the make_test_media test makes it)"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/run/example"
cp "$source_dir/example/Logo256.avi" "$work/run/example/"
failure_shot="${TMPDIR:-/tmp}/e2e_play_through_dialog-failure.png"
rm -f "$failure_shot"

cat > "$work/play.sh" <<'SCRIPT'
set -euo pipefail
program=$1 reader=$2 work=$3 clip=$4 failure_shot=$5
shot="$work/shot.png"
cd "$work/run"
openbox >/dev/null 2>&1 &
wm=$!
"$program" >"$work/program.log" 2>&1 &
pid=$!
finish() {
  local status=$?
  if [ $status -ne 0 ]; then
    [ -f "$shot" ] && cp "$shot" "$failure_shot" && echo "last screenshot: $failure_shot"
    echo "--- program output"; cat "$work/program.log"
    kill "$pid" 2>/dev/null || true
  fi
  kill "$wm" 2>/dev/null || true
}
trap finish EXIT
fail() { echo "FAIL: $*"; exit 1; }

window=$(timeout 20 xdotool search --sync --name '^Tesaly Decoder$' | head -n 1)
[ -n "$window" ] || fail "no player window"

# X, Y, WIDTH, HEIGHT: the window's outer rectangle on the screen.
geometry() { eval "$(xdotool getwindowgeometry --shell "$window")"; }
# Waits (at most 5 s) for the window to take the size W x H. A new size keeps the window's
# top-left corner where the window manager first placed it.
wait_size() {
  for _ in $(seq 50); do
    geometry
    if [ "$WIDTH,$HEIGHT" = "$1,$2" ]; then
      echo "$3: window $WIDTH x $HEIGHT at $X,$Y"
      CORNER=${CORNER:-$X,$Y}
      [ "$X,$Y" = "$CORNER" ] || fail "$3: the window moved from $CORNER to $X,$Y"
      return 0
    fi
    sleep 0.1
  done
  fail "$3: the window is $WIDTH x $HEIGHT, not $1 x $2"
}
pixel() {
  import -window root "$shot"
  convert "$shot" -crop "1x1+$1+$2" -depth 8 txt:- | tail -n 1 | grep -o '#[0-9A-F]\{6\}'
}

# The client area lies inside the 4-pixel sizing border. The picture control is the client area's
# full width from its top; the rows below it (position slider 18 px, counters and information line,
# a spacer, the options row of 20 px, a spacer, the transport row of 20 px at the bottom) keep
# their heights at every window size and take 100 px together, measured on this layout. The clip's
# picture is scaled into the control with its aspect kept and centred (td-read-frame does that
# arithmetic from the clip's 320 x 240).
picture_rect() {
  geometry
  PX=$((X + 4)) PY=$((Y + 4)) PW=$((WIDTH - 8)) PH=$((HEIGHT - 8 - 100))
}
frame() {
  picture_rect
  import -window root "$shot"
  "$reader" "$shot" "$PX" "$PY" "$PW" "$PH" 320 240
}
# Waits (at most about 5 s) for the picture to show frame $1 (give or take $3 frames).
wait_frame() {
  local want=$1 what=$2 tolerance=${3:-0} seen="" f
  for _ in $(seq 20); do
    f=$(frame)
    seen+=" $f"
    if [ "$f" -ge 0 ] && [ $((f > want ? f - want : want - f)) -le "$tolerance" ]; then
      echo "$what: frame $f (expected $want${3:+ +-$3})"
      FRAME=$f
      return 0
    fi
    sleep 0.15
  done
  fail "$what: expected frame $want${3:+ +-$3}, the picture showed:$seen"
}
# The transport row's sixteen controls (VCD, Open, Loop, no loop, Play, Pause, Stop, fast rewind,
# step back, step forward, fast forward, Exit, minimise, help, volume icon: 20 px each, then the
# 46 px volume slider) are centred at the bottom of the client area: 346 px in all.
button() {
  geometry
  xdotool mousemove $((X + 4 + (WIDTH - 8 - 346) / 2 + $1 * 20 + 10)) $((Y + HEIGHT - 4 - 10)) click 1
}
OPEN=1 PLAY=4 PAUSE=5 FAST_REWIND=7 STEP_BACK=8 STEP_FORWARD=9 EXIT=11
# The options row above it: a gap, the three speeds, a gap, the seven colours, a gap, the three
# sizes, a gap, all buttons 20 px wide; the first three gaps share the rest equally, the last takes
# what the division leaves. Its buttons end 34 px above the bottom of the client area.
colour_button() {
  geometry
  local gap=$(((WIDTH - 8 - 13 * 20) / 4))
  xdotool mousemove $((X + 4 + gap + 3 * 20 + gap + ($1 - 1) * 20 + 10)) $((Y + HEIGHT - 4 - 34 - 10)) click 1
}
# Chooses the n-th command of the picture's context menu (Exit, Stop, Play, Size1, Size2, Full)
# with the keyboard; the separator is skipped.
menu() {
  geometry
  xdotool mousemove $((X + 4 + 100)) $((Y + 4 + 60)) click 3
  # The menu is a window of the program's own, named after it.
  for _ in $(seq 50); do
    xdotool search --onlyvisible --pid "$pid" --name '^tesaly-decoder$' >/dev/null && break
    sleep 0.1
  done
  xdotool search --onlyvisible --pid "$pid" --name '^tesaly-decoder$' >/dev/null ||
    fail "a right click on the picture brought up no context menu"
  sleep 0.2
  for _ in $(seq "$1"); do xdotool key Down; done
  xdotool key Return
}
# The first and last columns, on the row at three quarters of the picture control's height, that
# are not the black of the bars around the picture (the clip's colour bars reach both its edges).
picture_span() {
  picture_rect
  import -window root "$shot"
  convert "$shot" -crop "${PW}x1+$PX+$((PY + PH * 3 / 4))" -depth 8 txt:- |
    awk -F'[,:() ]+' 'NR > 1 && ($3 > 48 || $4 > 48 || $5 > 48) { if (first == "") first = $1; last = $1 }
                      END { print first + 0, last + 0 }'
}
# Checks that the picture spans the width of the clip's 4:3 picture fitted to the control's
# height, two pixels either way for the engine's rounding.
check_span() {
  local left right
  picture_rect  # picture_span runs in a subshell: PH is needed here as well
  read -r left right < <(picture_span)
  SPAN=$((right - left + 1))
  local fitted=$((PH * 320 / 240))
  echo "$1: picture columns $left..$right of the control: $SPAN px, $fitted px fit its height"
  [ $((SPAN - fitted)) -ge -2 ] && [ $((SPAN - fitted)) -le 2 ] ||
    fail "$1: the picture is $SPAN px wide, not $fitted px"
}

# 1. The logo's window; its pictures carry no frame number.
wait_size 360 336 "start"
logo=$(frame)
echo "start: frame number read from the logo: $logo"
[ "$logo" != 0 ] || fail "the logo already reads as frame 0"

# 2. Open through the file dialog: its name field has the focus.
button $OPEN
dialog=$(timeout 10 xdotool search --sync --onlyvisible --name '^Open$' | head -n 1) || true
[ -n "$dialog" ] || fail "the Open button brought up no file dialog"
echo "open: file dialog $dialog"
xdotool windowactivate --sync "$dialog" 2>/dev/null || true
# The name field has the focus. A second attempt types the name afresh, in case the first
# keystrokes came before the field took them or the name's completion list took the Return.
for attempt in 1 2; do
  xdotool key ctrl+a
  xdotool type --delay 5 "$clip"
  xdotool key Return
  for _ in $(seq 50); do xdotool search --onlyvisible --name '^Open$' >/dev/null || break; sleep 0.1; done
  xdotool search --onlyvisible --name '^Open$' >/dev/null || break
  echo "open: the dialog is still there after attempt $attempt"
done
! xdotool search --onlyvisible --name '^Open$' >/dev/null || fail "the file dialog did not accept $clip"
# A 320 x 240 picture asks for 328 x 343 in x 1 (player/VideoSize.cpp); the window cannot be
# narrower than the transport row, 346 px plus the border.
wait_size 354 343 "opened"
wait_frame 0 "opened"

# 3. Play, then Pause.
button $PLAY
for _ in $(seq 25); do
  f=$(frame)
  echo "playing: frame $f"
  [ "$f" -gt 0 ] && break
  sleep 0.2
done
[ "$f" -gt 0 ] || fail "the picture did not advance while playing"
button $PAUSE
# Paused once two readings in a row show the same picture (at most about 3 s).
held=$(frame)
for _ in $(seq 15); do
  sleep 0.2
  f=$(frame)
  [ "$f" = "$held" ] && break
  held=$f
done
sleep 0.5
again=$(frame)
echo "paused: frame $held, 0.5 s later frame $again"
[ "$held" -ge 0 ] && [ "$held" = "$again" ] || fail "the picture did not hold still after Pause"
# A step forward from here must stay inside the clip's 90 pictures.
[ "$held" -ge 5 ] && [ "$held" -le 84 ] ||
  fail "paused at frame $held, not between 5 and 84: the pause came too early or too late"

# 4. A step is five frames (the counter shows frames); fast rewind goes to the first picture.
button $STEP_FORWARD
wait_frame $((held + 5)) "step forward"
button $STEP_BACK
wait_frame "$held" "step back"
button $FAST_REWIND
wait_frame 0 "fast rewind"

# 5. A click on the position slider while paused. The slider spans the client area's width; on
# release the program maps the pointer's x in the slider to duration * x / width frames (90 frames
# over 346 px: about 0.26 frame per pixel) and seeks there; the picture then shown is the one at or
# next to that time. Three frames of tolerance cover rounding in the mapping and in the seek.
picture_rect
slider_x=$((PW * 3 / 4))
xdotool mousemove $((PX + slider_x)) $((PY + PH + 9)) click 1
wait_frame $((90 * slider_x / PW)) "slider click at x $slider_x of $PW" 3
sought=$FRAME

# 6. Size2 doubles the picture, Size1 brings it back; the paused picture stays. The rows under
# the picture keep their heights, so in x 2 the control is 2 x 235 + 3 px high and the picture a
# few pixels more than twice as wide as in x 1.
check_span "x 1"
single=$SPAN
menu 5
# A 320 x 240 picture in x 2: 648 x 581 (player/VideoSize.cpp).
wait_size 648 581 "Size2"
wait_frame "$sought" "Size2"
check_span "x 2"
[ "$SPAN" -ge $((2 * single)) ] || fail "the picture is $SPAN px wide in x 2, less than twice $single px"
menu 4
wait_size 354 343 "Size1"
wait_frame "$sought" "Size1"
check_span "back in x 1"

# 7. The window frame takes the colours of the chosen colour button (the fourth, green).
geometry
frame_colour=$(pixel $((X + 1)) $((Y + 1)))
echo "frame colour before: $frame_colour"
[ "$frame_colour" = "#FF2A68" ] || fail "the window does not start in the first theme's colours"
colour_button 4
for _ in $(seq 30); do
  frame_colour=$(pixel $((X + 1)) $((Y + 1)))
  [ "$frame_colour" = "#ADF798" ] && break
  sleep 0.1
done
echo "frame colour after the fourth colour button: $frame_colour"
[ "$frame_colour" = "#ADF798" ] || fail "the fourth colour button did not give the window its colours"

# 8. Exit.
button $EXIT
for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && fail "the program is still running after Exit"
status=0
wait "$pid" || status=$?
echo "exit status $status"
[ $status = 0 ] || fail "Exit ended the program with status $status"
SCRIPT

xvfb-run -a -s "-screen 0 1280x1024x24" \
  bash "$work/play.sh" "$program" "$reader" "$work" "$clip" "$failure_shot" &&
  echo "played through the file dialog: all checks passed"
