#!/usr/bin/env bash
# MPRIS Raise brings the window to the front while another program has the focus, as a desktop
# widget asks it: the real program as a native client of sway (headless, pixman renderer;
# with_sway.sh), which offers xdg-activation-v1, beside weston-terminal, which has the focus.
# Each step is read from both ends: the program's protocol messages (WAYLAND_DEBUG) and sway's
# own view of the windows (focused, urgent in its tree).
#   - the token is asked for the window's surface and the program's desktop name, without an
#     input serial, and the activation names the token the compositor gave and that surface;
#   - sway's own default policy (focus_on_window_activation urgent) marks the window urgent and
#     leaves the focus where it is; with `focus` the window gets the focus; every Raise asks anew;
#   - a launcher's token in XDG_ACTIVATION_TOKEN is used once (by Qt, at the first show), and a
#     later Raise asks for its own.
# Run by dbus-run-session, through with_sway.sh.
set -euo pipefail
program=$1
source_dir=$2
media_dir=$3
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; [ -z "${log:-}" ] || grep -v "^\[" "$log" | tail -5 >&2; exit 1; }
name=org.mpris.MediaPlayer2.tesaly-decoder

mkdir -p "$work/run/example"
cp "$source_dir/example/Logo256.avi" "$work/run/example/"
cp "$media_dir/clip352.mpg" "$work/run/"
cd "$work/run"

# sway's word on the window of a process: "focused urgent" (true/false each), or none.
sway_state() {
  swaymsg -t get_tree | python3 -c '
import json, sys
def walk(node):
    if node.get("pid") == int(sys.argv[1]):
        return "%s %s" % (str(node.get("focused")).lower(), str(node.get("urgent")).lower())
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        found = walk(child)
        if found:
            return found
    return None
print(walk(json.load(sys.stdin)) or "none")' "$1"
}
# Waits until sway's word on the program's window and on the terminal's is as given.
expect() {  # player terminal what
  local got=""
  for _ in $(seq 50); do
    got="$(sway_state "$pid") / $(sway_state "$terminal")"
    [ "$got" = "$1 / $2" ] && { echo "$3: program (focused urgent) $1, terminal $2: ok"; return 0; }
    sleep 0.1
  done
  fail "$3: sway says program, terminal are '$got', not '$1 / $2'"
}
# Keeps the state for a while: what must not happen has had the time to.
stays() {  # player terminal what
  for _ in $(seq 10); do
    [ "$(sway_state "$pid") / $(sway_state "$terminal")" = "$1 / $2" ] || fail "$3: sway says '$(sway_state "$pid") / $(sway_state "$terminal")'"
    sleep 0.1
  done
  echo "$3: still $1 / $2: ok"
}
count() { grep -c -- "$1" "$log" || true; }
raise() { dbus-send --session --print-reply --dest=$name /org/mpris/MediaPlayer2 org.mpris.MediaPlayer2.Raise >/dev/null; }
focus_terminal() {
  swaymsg "[pid=$terminal] focus" >/dev/null
  expect "false $1" "true false" "the terminal focused"
}
start() {  # log file, then the environment's additions
  log=$1
  shift
  env WAYLAND_DEBUG=1 "$@" "$program" clip352.mpg >"$log" 2>&1 &
  pid=$!
  pids+=("$pid")
  for _ in $(seq 100); do playerctl -l 2>/dev/null | grep -qx tesaly-decoder && [ "$(sway_state "$pid")" != none ] && break; sleep 0.1; done
  playerctl -l | grep -qx tesaly-decoder || fail "no MPRIS player on the bus"
  [ "$(sway_state "$pid")" != none ] || fail "sway shows no window of the program"
  # The surface of the window's xdg toplevel: the one the token and the activation name.
  toplevel=$(grep -o -- '-> xdg_wm_base@[0-9]*\.get_xdg_surface(new id xdg_surface@[0-9]*, wl_surface@[0-9]*)' "$log" |
    head -1 | grep -o 'wl_surface@[0-9]*')
  [ -n "$toplevel" ] || fail "no xdg toplevel in the protocol log"
}
quit() {
  dbus-send --session --print-reply --dest=$name /org/mpris/MediaPlayer2 org.mpris.MediaPlayer2.Quit >/dev/null
  for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  local status=0
  wait "$pid" || status=$?
  [ "$status" = 0 ] || fail "Quit ended the program with status $status"
}
# Waits until the program has sent n activations; prints the token of the last one.
activated() {  # n
  for _ in $(seq 50); do [ "$(count '-> xdg_activation_v1@[0-9]*\.activate(')" -ge "$1" ] && break; sleep 0.1; done
  [ "$(count '-> xdg_activation_v1@[0-9]*\.activate(')" = "$1" ] ||
    fail "$(count '-> xdg_activation_v1@[0-9]*\.activate(') activations sent, not $1"
  local last
  last=$(grep -- '-> xdg_activation_v1@[0-9]*\.activate(' "$log" | tail -1)
  [[ $last == *", $toplevel)" ]] || fail "the activation is not for the window's surface ($toplevel): $last"
  sed 's/.*activate("\([^"]*\)".*/\1/' <<<"$last"
}

start "$work/program.log"
weston-terminal >"$work/terminal.log" 2>&1 &
terminal=$!
pids+=("$terminal")
expect "false false" "true false" "the terminal started after the program"

# sway's default: the window wants attention, the focus stays.
raise
token=$(activated 1)
expect "false true" "true false" "Raise, sway's default policy"
stays "false true" "true false" "Raise, sway's default policy"
# The token asked for: its answer is what the activation names.
grep -q -- "-> xdg_activation_token_v1@[0-9]*\.set_app_id(\"io.github.tesaly.Decoder\")" "$log" ||
  fail "the token names no desktop name: $(grep xdg_activation_token "$log")"
grep -q -- "-> xdg_activation_token_v1@[0-9]*\.set_surface($toplevel)" "$log" ||
  fail "the token names not the window's surface: $(grep xdg_activation_token "$log")"
! grep -q -- "set_serial(" "$log" || fail "the token names an input serial"
grep -q -- "xdg_activation_token_v1@[0-9]*\.done(\"$token\")" "$log" || fail "the activation's token ($token) is not the one sway gave"
echo "the token is asked for the window's surface and desktop name, and its answer activates that surface: ok"

# With activation allowed to move the focus, Raise moves it; and again after the terminal took it.
swaymsg focus_on_window_activation focus >/dev/null
focus_terminal true
raise
activated 2 >/dev/null
expect "true false" "false false" "Raise with focus_on_window_activation focus"
focus_terminal false
raise
activated 3 >/dev/null
expect "true false" "false false" "Raise again"
[ "$(count '-> xdg_activation_v1@[0-9]*\.get_activation_token(')" = 3 ] || fail "not one token for each Raise"
# Raise while the window has the focus changes nothing.
raise
activated 4 >/dev/null
stays "true false" "false false" "Raise with the focus on the window"
quit

# A launcher's token is good once. Qt spends it on the window's first show; a Raise later asks
# for a token of its own. (sway knows no such token and does nothing with it.)
start "$work/program-launched.log" XDG_ACTIVATION_TOKEN=td-launcher-token
focus_terminal false
[ "$(count 'activate("td-launcher-token"')" = 1 ] || fail "the launcher's token was sent $(count 'activate("td-launcher-token"') times at the start"
raise
activated 2 >/dev/null
expect "true false" "false false" "Raise after the launcher's token"
[ "$(count 'activate("td-launcher-token"')" = 1 ] || fail "the launcher's token was sent again"
[ "$(count '-> xdg_activation_v1@[0-9]*\.get_activation_token(')" = 1 ] || fail "Raise asked for no token of its own"
echo "the launcher's token used once, then a token of its own: ok"
quit
