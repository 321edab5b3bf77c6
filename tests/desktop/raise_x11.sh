#!/usr/bin/env bash
# MPRIS Raise on X11 (Xvfb and openbox): the window manager is asked through Qt, as before the
# Wayland request existed. The real program beside xmessage, which has the focus; Raise over
# D-Bus makes the program's window the active one, also from minimised.
# Run by dbus-run-session.
set -euo pipefail
program=$1
source_dir=$2
media_dir=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/run/example"
cp "$source_dir/example/Logo256.avi" "$work/run/example/"
cp "$media_dir/clip352.mpg" "$work/run/"

cat >"$work/session.sh" <<'SESSION'
set -euo pipefail
work=$1
program=$2
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
name=org.mpris.MediaPlayer2.tesaly-decoder
raise() { dbus-send --session --print-reply --dest=$name /org/mpris/MediaPlayer2 org.mpris.MediaPlayer2.Raise >/dev/null; }
active() { xdotool getactivewindow 2>/dev/null || echo none; }
expect_active() {  # window what
  for _ in $(seq 50); do [ "$(active)" = "$1" ] && { echo "$2: ok"; return 0; }; sleep 0.1; done
  fail "$2: the active window is $(active), not $1"
}
export QT_QPA_PLATFORM=xcb
openbox >/dev/null 2>&1 &
pids+=("$!")
cd "$work/run"
"$program" clip352.mpg >"$work/program.log" 2>&1 &
pid=$!
pids+=("$pid")
player=$(timeout 20 xdotool search --sync --name '^Tesaly Decoder$' | head -n 1)
for _ in $(seq 100); do playerctl -l 2>/dev/null | grep -qx tesaly-decoder && break; sleep 0.1; done
xmessage -name td-other "another program" &
pids+=("$!")
other=$(timeout 20 xdotool search --sync --classname '^td-other$' | head -n 1)
xdotool windowactivate --sync "$other" >/dev/null 2>&1 || true
expect_active "$other" "the other program has the focus"
raise
expect_active "$player" "Raise activates the window"
xdotool windowactivate --sync "$other" >/dev/null 2>&1 || true
expect_active "$other" "the other program has the focus again"
xdotool windowminimize --sync "$player"
raise
expect_active "$player" "Raise activates the minimised window"
dbus-send --session --print-reply --dest=$name /org/mpris/MediaPlayer2 org.mpris.MediaPlayer2.Quit >/dev/null
status=0
wait "$pid" || status=$?
[ "$status" = 0 ] || fail "Quit ended the program with status $status"
SESSION

xvfb-run -a -s "-screen 0 1280x900x24" bash "$work/session.sh" "$work" "$program"
