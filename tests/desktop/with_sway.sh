#!/usr/bin/env bash
# Runs a command as a native Wayland client of sway (headless, pixman renderer), a wlroots
# compositor that offers idle-inhibit-unstable-v1, and ends sway after it; the command's status
# is the script's. The command gets WAYLAND_DISPLAY, XDG_RUNTIME_DIR, QT_QPA_PLATFORM=wayland and
# SWAYSOCK (for swaymsg).
set -euo pipefail
work=$(mktemp -d)
sway_pid=""
cleanup() {
  [ -z "$sway_pid" ] || kill "$sway_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
# sway will not run as root: as root it is started as nobody, with a runtime folder of its own
# that the command, as root, can still reach.
mkdir -p "$work/xdg"
chmod 700 "$work/xdg"
as_compositor=()
if [ "$(id -u)" = 0 ]; then
  chmod 711 "$work"
  chown nobody "$work/xdg"
  as_compositor=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi
printf 'output HEADLESS-1 resolution 1280x900\nxwayland disable\n' >"$work/sway.config"
env -u WAYLAND_DISPLAY -u DISPLAY XDG_RUNTIME_DIR="$work/xdg" HOME="$work/xdg" \
  WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 \
  "${as_compositor[@]}" sway -c "$work/sway.config" >"$work/sway.log" 2>&1 &
sway_pid=$!
for _ in $(seq 100); do
  [ -S "$work/xdg/wayland-1" ] && ls "$work/xdg"/sway-ipc.* >/dev/null 2>&1 && break
  sleep 0.1
done
if [ ! -S "$work/xdg/wayland-1" ]; then
  echo "FAIL: sway did not start: $(tail -5 "$work/sway.log")" >&2
  exit 1
fi
export XDG_RUNTIME_DIR=$work/xdg WAYLAND_DISPLAY=wayland-1 QT_QPA_PLATFORM=wayland
SWAYSOCK=$(ls "$work/xdg"/sway-ipc.*)
export SWAYSOCK
status=0
"$@" || status=$?
exit "$status"
