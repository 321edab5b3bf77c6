#!/usr/bin/env bash
# The screen kept on by the Wayland compositor itself where the session bus has neither the
# desktop's screen saver nor the portal: the real program as a native client of sway (headless,
# pixman renderer; with_sway.sh), a wlroots compositor that offers idle-inhibit-unstable-v1,
# driven over MPRIS with playerctl on a bus of its own. Each step is read from both ends: the program's protocol
# messages (WAYLAND_DEBUG) and sway's own view of the window (inhibit_idle in its tree).
#   - opened and not playing: no inhibitor;
#   - play makes one on the window's surface; pause, stop and the end of the film destroy it, each
#     time after a new play; Quit destroys the last one;
#   - with a screen saver on the bus (td-fake-screensaver) the compositor is never asked.
# Run by dbus-run-session, through with_sway.sh.
set -euo pipefail
program=$1
source_dir=$2
media_dir=$3
fake_screensaver=$4
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
name=org.mpris.MediaPlayer2.tesaly-decoder
ctl() { playerctl -p tesaly-decoder "$@"; }

mkdir -p "$work/run/example"
cp "$source_dir/example/Logo256.avi" "$work/run/example/"
cp "$media_dir/clip352.mpg" "$work/run/"
cd "$work/run"

# sway's word on whether the program's window inhibits idle: true, false, or none (no window).
sway_inhibits() {
  swaymsg -t get_tree | python3 -c '
import json, sys
def walk(node):
    if node.get("pid") == int(sys.argv[1]):
        return "true" if node.get("inhibit_idle") else "false"
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        found = walk(child)
        if found:
            return found
    return None
print(walk(json.load(sys.stdin)) or "none")' "$pid"
}
count() { grep -c -- "$1" "$log" || true; }
created() { count '-> zwp_idle_inhibit_manager_v1@[0-9]*\.create_inhibitor('; }
destroyed() { count '-> zwp_idle_inhibitor_v1@[0-9]*\.destroy()'; }
# Waits until sway's word and the counts of created and destroyed inhibitors are as given.
expect() {  # sway created destroyed what
  local got=""
  for _ in $(seq 50); do
    got="$(sway_inhibits) $(created) $(destroyed)"
    [ "$got" = "$1 $2 $3" ] && { echo "$4: sway says inhibit_idle $1, $2 made, $3 destroyed: ok"; return 0; }
    sleep 0.1
  done
  fail "$4: sway, made, destroyed are '$got', not '$1 $2 $3'"
}
start() {  # log file
  log=$1
  WAYLAND_DEBUG=1 "$program" clip352.mpg >"$log" 2>&1 &
  pid=$!
  pids+=("$pid")
  for _ in $(seq 100); do playerctl -l 2>/dev/null | grep -qx tesaly-decoder && [ "$(sway_inhibits)" != none ] && break; sleep 0.1; done
  playerctl -l | grep -qx tesaly-decoder || fail "no MPRIS player on the bus"
  # The film named on the command line is opened once the window runs: until then Play is refused.
  for _ in $(seq 100); do can_play | grep -q true && break; sleep 0.1; done
  can_play | grep -q true || fail "the film did not open"
}
can_play() {
  dbus-send --session --print-reply=literal --dest=$name /org/mpris/MediaPlayer2 org.freedesktop.DBus.Properties.Get \
    string:org.mpris.MediaPlayer2.Player string:CanPlay 2>/dev/null
}
quit() {
  dbus-send --session --print-reply --dest=$name /org/mpris/MediaPlayer2 org.mpris.MediaPlayer2.Quit >/dev/null
  for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  local status=0
  wait "$pid" || status=$?
  [ "$status" = 0 ] || fail "Quit ended the program with status $status"
}

start "$work/program.log"
expect false 0 0 "opened, not playing"
ctl play
expect true 1 0 "play"
# The inhibitor names the surface of the window's xdg toplevel.
toplevel=$(grep -o -- '-> xdg_wm_base@[0-9]*\.get_xdg_surface(new id xdg_surface@[0-9]*, wl_surface@[0-9]*)' "$log" |
  head -1 | grep -o 'wl_surface@[0-9]*')
grep -q -- "create_inhibitor(new id zwp_idle_inhibitor_v1@[0-9]*, $toplevel)" "$log" ||
  fail "the inhibitor is not on the window's surface ($toplevel): $(grep create_inhibitor "$log")"
ctl pause
expect false 1 1 "pause"
ctl play
expect true 2 1 "play again"
ctl stop
expect false 2 2 "stop"
ctl play
expect true 3 2 "play after stop"
# The clip lasts five seconds: its end lets the screen blank.
for _ in $(seq 100); do [ "$(sway_inhibits)" = false ] && break; sleep 0.1; done
expect false 3 3 "end of the film"
ctl play
expect true 4 3 "play after the end"
quit
grep -q -- '-> zwp_idle_inhibitor_v1@[0-9]*\.destroy()' <(tail -n +"$(grep -n 'create_inhibitor' "$log" | tail -1 | cut -d: -f1)" "$log") ||
  fail "Quit left the last inhibitor in place"
[ "$(created)" = "$(destroyed)" ] || fail "Quit: $(created) made, $(destroyed) destroyed"
echo "Quit: every inhibitor destroyed: ok"

# With the desktop's screen saver on the bus, it alone is asked.
"$fake_screensaver" >"$work/screensaver.log" 2>&1 &
pids+=("$!")
for _ in $(seq 100); do grep -q ready "$work/screensaver.log" && break; sleep 0.1; done
grep -q ready "$work/screensaver.log" || fail "the fake screen saver did not start"
start "$work/program-screensaver.log"
ctl play
for _ in $(seq 50); do grep -q '^Inhibit ' "$work/screensaver.log" && break; sleep 0.1; done
grep -q '^Inhibit ' "$work/screensaver.log" || fail "the screen saver was not asked"
ctl pause
for _ in $(seq 50); do grep -q '^UnInhibit ' "$work/screensaver.log" && break; sleep 0.1; done
grep -q '^UnInhibit ' "$work/screensaver.log" || fail "the screen saver's inhibit was not given back"
expect false 0 0 "with a screen saver, play and pause"
quit
echo "with a screen saver on the bus the compositor is not asked: ok"
