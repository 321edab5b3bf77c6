#!/usr/bin/env bash
# The real program under Xvfb and openbox: "Full" from the picture's context menu covers the whole
# screen in the window manager's full-screen state with the black scheme, and "Size1" brings back
# the logo-sized window with the theme's colours; Exit then ends the program with status 0.
set -euo pipefail
program=$1
source_dir=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/run/example"
cp "$source_dir/example/Logo256.avi" "$work/run/example/"

cat > "$work/fullscreen.sh" <<SCRIPT
set -euo pipefail
cd "$work/run"
openbox >/dev/null 2>&1 &
"$program" >"$work/program.log" 2>&1 &
pid=\$!
window=\$(timeout 20 xdotool search --sync --name '^Tesaly Decoder\$' | head -n 1)
geometry() { eval "\$(xdotool getwindowgeometry --shell "\$window")"; echo "\$1: \$WIDTH x \$HEIGHT at \$X,\$Y"; }
# Waits (at most 5 s) until all of "\$1" holds; the caller then checks each part with its message.
wait_until() {
  for _ in \$(seq 50); do
    eval "\$1" >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  return 0
}
pixel() { import -window root "$work/shot.png"; convert "$work/shot.png" -crop "1x1+\$1+\$2" -depth 8 txt:- | tail -n 1; }
# Chooses the n-th command of the picture's context menu with the keyboard (the separator is skipped).
menu() {
  xdotool mousemove \$((X + 4 + 100)) \$((Y + 4 + 60)) click 3
  # The menu is a window of the program's own, named after it.
  for _ in \$(seq 50); do
    xdotool search --onlyvisible --pid "\$pid" --name '^tesaly-decoder\$' >/dev/null && break
    sleep 0.1
  done
  for _ in \$(seq "\$1"); do xdotool key Down; done
  xdotool key Return
}
# The window takes the logo's size once the logo has loaded (at most 5 s).
for _ in \$(seq 50); do
  eval "\$(xdotool getwindowgeometry --shell "\$window")"
  [ "\$WIDTH,\$HEIGHT" = 360,336 ] && break
  sleep 0.1
done
geometry start
[ "\$WIDTH" = 360 ] && [ "\$HEIGHT" = 336 ] || { echo "the window is not 360 x 336"; exit 1; }

menu 6   # Exit, Stop, Play, Size1, Size2, Full
wait_until 'eval "\$(xdotool getwindowgeometry --shell "\$window")" && [ "\$X,\$Y,\$WIDTH,\$HEIGHT" = 0,0,1280,1024 ] &&
  xprop -id "\$window" _NET_WM_STATE | grep -q _NET_WM_STATE_FULLSCREEN && pixel 0 0 | grep -q "#000000" &&
  ! pixel 640 500 | grep -q "#000000"'
geometry "full screen"
[ "\$X,\$Y,\$WIDTH,\$HEIGHT" = "0,0,1280,1024" ] || { echo "full screen does not cover the screen"; exit 1; }
xprop -id "\$window" _NET_WM_STATE | tee /dev/stderr | grep -q _NET_WM_STATE_FULLSCREEN || { echo "not in the full-screen state"; exit 1; }
corner=\$(pixel 0 0); echo "corner: \$corner"
case "\$corner" in *"#000000"*) ;; *) echo "full screen is not black"; exit 1;; esac
# The picture fills the screen: its middle shows the logo, far outside the small window's place.
middle=\$(pixel 640 500); echo "screen middle: \$middle"
case "\$middle" in *"#000000"*) echo "the picture does not fill the screen"; exit 1;; esac

menu 4   # Size1
wait_until 'eval "\$(xdotool getwindowgeometry --shell "\$window")" && [ "\$X,\$Y,\$WIDTH,\$HEIGHT" = 0,0,360,336 ] &&
  ! xprop -id "\$window" _NET_WM_STATE | grep -q _NET_WM_STATE_FULLSCREEN && pixel 1 1 | grep -q "#FF2A68"'
geometry "size 1"
[ "\$X,\$Y,\$WIDTH,\$HEIGHT" = "0,0,360,336" ] || { echo "x 1 did not bring back the 360 x 336 window"; exit 1; }
if xprop -id "\$window" _NET_WM_STATE | grep -q _NET_WM_STATE_FULLSCREEN; then echo "still in the full-screen state"; exit 1; fi
frame=\$(pixel 1 1); echo "frame: \$frame"
case "\$frame" in *"#FF2A68"*) ;; *) echo "the theme's colours did not come back"; exit 1;; esac
# Exit is the twelfth control of the centred transport row at the bottom of the client area.
xdotool mousemove \$((X + 4 + 3 + 11 * 20 + 10)) \$((Y + HEIGHT - 4 - 10)) click 1
for _ in \$(seq 100); do kill -0 \$pid 2>/dev/null || break; sleep 0.1; done
wait \$pid
SCRIPT

xvfb-run -a -s "-screen 0 1280x1024x24" bash "$work/fullscreen.sh" && echo "full screen and back: exit status 0"
