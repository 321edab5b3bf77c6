#!/usr/bin/env bash
# The real program on a session bus of its own, driven by playerctl, a real MPRIS client:
# status, open (which plays, and takes the file://localhost/ forms), metadata, play, pause,
# position read and set, volume, rate, loop, stop, refused opens that leave the film loaded, the
# PropertiesChanged signals a follower sees, a second copy's instance name, and Quit with status 0.
# Run by dbus-run-session; the program on the offscreen platform.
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
export QT_QPA_PLATFORM=offscreen
name=org.mpris.MediaPlayer2.tesaly-decoder
ctl() { playerctl -p tesaly-decoder "$@"; }
fail() { echo "FAIL: $*"; exit 1; }
# Waits until the command's output equals the expected text (two seconds at most).
expect() {
  local want=$1 got=""; shift
  for _ in $(seq 40); do got=$("$@" 2>&1 || true); [ "$got" = "$want" ] && return 0; sleep 0.05; done
  fail "$* gave '$got', not '$want'"
}
# Succeeds when the number lies within [low, high].
within() { awk -v v="$1" -v lo="$2" -v hi="$3" 'BEGIN { exit !(v >= lo && v <= hi) }'; }

mkdir -p "$work/run/example"
cp "$source_dir/example/Logo256.avi" "$work/run/example/"
cp "$media_dir/clip352.mpg" "$work/clip352.mpg"
cp "$media_dir/clip352.mpg" "$work/other clip.mpg"
cd "$work/run"
"$program" >"$work/program.log" 2>&1 &
pid=$!
pids+=("$pid")
for _ in $(seq 100); do playerctl -l 2>/dev/null | grep -qx tesaly-decoder && break; sleep 0.1; done
playerctl -l | grep -qx tesaly-decoder || fail "no MPRIS player on the bus"
property() {  # interface, name: the value as dbus-send prints it, without its type word
  dbus-send --session --print-reply=literal --dest=$name /org/mpris/MediaPlayer2 org.freedesktop.DBus.Properties.Get \
    string:"$1" string:"$2" | sed 's/^ *variant *//; s/^ *[a-z0-9]* //'
}
expect "Tesaly Decoder" property org.mpris.MediaPlayer2 Identity
expect "io.github.tesaly.Decoder" property org.mpris.MediaPlayer2 DesktopEntry
expect Stopped ctl status

# Followers of the status and of the loop see each change announced with PropertiesChanged.
playerctl -p tesaly-decoder -F status >"$work/followed" 2>/dev/null &
pids+=("$!")
playerctl -p tesaly-decoder -F loop >"$work/followed-loop" 2>/dev/null &
pids+=("$!")

# Jumps of the position are announced with Seeked.
dbus-monitor --session "type='signal',interface='org.mpris.MediaPlayer2.Player',member='Seeked'" \
  >"$work/seeked" 2>/dev/null &
pids+=("$!")

# OpenUri plays the file, as MPRIS asks.
ctl open "file://$work/clip352.mpg"
expect Playing ctl status
expect "clip352.mpg" ctl metadata xesam:title
expect "file://$work/clip352.mpg" ctl metadata xesam:url
expect "'/io/github/tesaly/Decoder/track/1'" ctl metadata mpris:trackid
length=$(ctl metadata mpris:length)
within "$length" 4900000 5100000 || fail "length $length us is not the clip's 5 s"
echo "open, which plays, and metadata: ok"

ctl play                        # playing already: plays on
expect Playing ctl status
sleep 0.5
position=$(ctl position)
within "$position" 0.1 4 || fail "position $position while playing"
ctl play-pause
expect Paused ctl status
ctl position 2
expect 2.002000 ctl position   # the nearest picture at 29.97 per second
ctl position 1-
expect 1.001000 ctl position
# Every Seeked signal so far, in order: the two seeks, each announced once, and nothing for
# playing on or for the pause (which, under load, may land on the very picture the second seek
# goes to).
seeked() { grep -o 'int64 [0-9-]*' "$work/seeked" | awk '{ print $2 }' | paste -sd ' '; }
expect "2002000 1001000" seeked
echo "play, pause, position, Seeked: ok"

ctl volume 0.5
expect 0.500000 ctl volume
ctl volume 0.1                  # 1.6 of the slider's 16 steps: the nearest step, 2
expect 0.125000 ctl volume
set_rate() {
  dbus-send --session --print-reply --dest=$name /org/mpris/MediaPlayer2 org.freedesktop.DBus.Properties.Set \
    string:org.mpris.MediaPlayer2.Player string:Rate variant:double:"$1" >/dev/null
}
rate() { property org.mpris.MediaPlayer2.Player Rate; }
set_rate 2
expect 2 rate
set_rate 1.5                    # not one of the speed buttons: refused
expect 2 rate
set_rate 0.5
expect 0.5 rate
echo "volume and rate: ok"

# The window's loop mode: "Track" is Loop, "None" is No Loop; there is no playlist to loop.
expect None ctl loop
ctl loop Track
expect Track ctl loop
ctl loop Playlist
expect Track ctl loop
ctl loop None
expect None ctl loop
if property org.mpris.MediaPlayer2.Player Shuffle >/dev/null 2>&1; then fail "Shuffle is offered"; fi
echo "loop: ok"

# Stopped, the film is still loaded: "Paused" at the counter's picture, which a position moves.
ctl stop
expect Paused ctl status
expect 0.000000 ctl position
ctl position 2
expect 2.002000 ctl position
expect Paused ctl status
echo "stop: ok"

# This machine's own names for a file: localhost and the loopback address. Sent as they are
# written: playerctl, like every GLib program, would rewrite them to file:/// itself.
open_uri() {
  dbus-send --session --print-reply --dest=$name /org/mpris/MediaPlayer2 org.mpris.MediaPlayer2.Player.OpenUri \
    string:"$1" >/dev/null
}
open_uri "file://localhost$work/other%20clip.mpg"
expect "other clip.mpg" ctl metadata xesam:title
expect Playing ctl status
open_uri "file://127.0.0.1$work/clip352.mpg"
expect "clip352.mpg" ctl metadata xesam:title
expect Playing ctl status
ctl pause
expect Paused ctl status
echo "file://localhost/ and file://127.0.0.1/: ok"

# Refused opens leave the film loaded, where it was.
at=$(ctl position)
if ctl open "http://example.com/film.mpg" 2>"$work/refused"; then fail "a web address was taken"; fi
grep -q "Only local files" "$work/refused" || fail "no reason given for a web address: $(cat "$work/refused")"
if open_uri "file://localhost$work/gone.mpg" 2>"$work/refused"; then fail "a missing file was taken"; fi
grep -q "FileNotFound: No such file" "$work/refused" || fail "no reason given for a missing file: $(cat "$work/refused")"
if open_uri "file://elsewhere.example.com$work/clip352.mpg" 2>/dev/null; then fail "another machine's file was taken"; fi
expect "clip352.mpg" ctl metadata xesam:title
expect Paused ctl status
expect "$at" ctl position
echo "refused opens: ok"

sleep 0.5
# "Stopped" only before the first file; never again while one is loaded.
followed=$(tr '\n' ' ' <"$work/followed")
case "$followed" in "Stopped Playing Paused "*) ;; *) fail "follower saw '$followed'";; esac
case "${followed#Stopped }" in *Stopped*) fail "follower saw Stopped with a film loaded: '$followed'";; esac
followed=$(tr '\n' ' ' <"$work/followed-loop")
[ "$followed" = "None Track None " ] || fail "loop follower saw '$followed'"
echo "PropertiesChanged: ok"

# A second copy takes a name of its own.
"$program" >"$work/second.log" 2>&1 &
second=$!
pids+=("$second")
names() {
  dbus-send --session --print-reply=literal --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.ListNames | tr -s ' ' '\n' | grep -x "$name.*" | sort
}
expect "$(printf '%s\n%s' "$name" "$name.instance$second")" names
kill "$second"
echo "second copy as $name.instance$second: ok"

dbus-send --session --print-reply --dest=$name /org/mpris/MediaPlayer2 org.mpris.MediaPlayer2.Quit >/dev/null
for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
status=0
wait "$pid" || status=$?
[ "$status" = 0 ] || fail "Quit ended the program with status $status"
echo "Quit: ok"
