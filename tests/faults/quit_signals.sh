#!/usr/bin/env bash
# The real program under Xvfb with a session bus of its own and a stand-in screen saver on it:
# a clip opened from the command line is played with the Space key, which takes the screen-saver
# inhibit; then SIGTERM (and, in a second run, SIGINT) ends the program with status 0 and the
# inhibit given back.
#   quit_signals.sh PROGRAM SOURCE_DIR FAKE_SCREEN_SAVER TEST_MEDIA
set -euo pipefail
program=$1
source_dir=$2
fake=$3
media=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/start/example"
cp "$source_dir/example/Logo256.avi" "$work/start/example/"

cat > "$work/inner.sh" <<SCRIPT
set -uo pipefail
fail() { echo "FAIL: \$*"; cat "$work/bus.log"; exit 1; }
count() { grep -c "^\$1 " "$work/bus.log" || true; }
"$fake" > "$work/bus.log" 2>&1 &
for _ in \$(seq 100); do grep -q ready "$work/bus.log" && break; sleep 0.1; done
grep -q ready "$work/bus.log" || fail "the stand-in screen saver did not start"
openbox >/dev/null 2>&1 &
cd "$work/start"
for signal in TERM INT; do
  inhibits=\$(count Inhibit)
  releases=\$(count UnInhibit)
  "$program" "$media/clip352.mpg" > "$work/\$signal.log" 2>&1 &
  pid=\$!
  window=\$(timeout 20 xdotool search --sync --name '^Tesaly Decoder\$' | head -n 1)
  [ -n "\$window" ] || fail "no window"
  sleep 1
  xdotool windowactivate --sync "\$window" 2>/dev/null || xdotool windowfocus --sync "\$window"
  # Playing: the clip is 5 s long and loops on Play, so Space is pressed until the inhibit comes.
  for i in \$(seq 50); do
    [ "\$(count Inhibit)" -gt "\$inhibits" ] && break
    [ \$((i % 10)) = 1 ] && xdotool key space
    sleep 0.1
  done
  [ "\$(count Inhibit)" -gt "\$inhibits" ] || fail "SIG\$signal: playing took no inhibit"
  kill -\$signal \$pid
  status=0
  for _ in \$(seq 100); do kill -0 \$pid 2>/dev/null || break; sleep 0.1; done
  if kill -0 \$pid 2>/dev/null; then kill -KILL \$pid; fail "SIG\$signal: still running after 10 s"; fi
  wait \$pid || status=\$?
  [ "\$status" = 0 ] || { cat "$work/\$signal.log"; fail "SIG\$signal: exit status \$status"; }
  [ "\$(count UnInhibit)" -gt "\$releases" ] || fail "SIG\$signal: the inhibit was not given back"
  echo "SIG\$signal while playing: exit status 0, inhibit given back"
done
SCRIPT

dbus-run-session -- xvfb-run -a -s "-screen 0 1280x1024x24" bash "$work/inner.sh"
