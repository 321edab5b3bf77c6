#!/usr/bin/env bash
# "x 2" under sway (headless, pixman renderer, a 1280 x 900 output; with_sway.sh), the other way
# compositors place windows: the real program with the 640 x 480 clip, keys typed with wtype (a
# virtual keyboard), its size read from its own protocol messages (WAYLAND_DEBUG) and its place
# from sway's tree.
#   - tiled, sway's default: the window's tile lies on the output and "x 2" (888 x 755, the size
#     X11 gives) fits inside it, so all of the window shows;
#   - floating: sway keeps the window's top-left when it grows, as weston does; moved to 600,400,
#     "x 2" reaches past the right and bottom edges, and the part beyond is reported.
# Run by dbus-run-session, through with_sway.sh.
set -euo pipefail
program=$1
source_dir=$2
media_dir=$3
work=$(mktemp -d)
pid=""
trap '[ -z "$pid" ] || kill "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
mkdir -p "$work/run/example"
cp "$source_dir/example/Logo256.avi" "$work/run/example/"
cp "$media_dir/clip640.mpg" "$work/run/"
cd "$work/run"

# sway's place for the program's window: "x y w h floating" of its container, or none.
sway_rect() {
  swaymsg -t get_tree | python3 -c '
import json, sys
def walk(node):
    if node.get("pid") == int(sys.argv[1]):
        r = node["rect"]
        return "%d %d %d %d %s" % (r["x"], r["y"], r["width"], r["height"],
                                  "floating" if node.get("type") == "floating_con" else "tiled")
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        found = walk(child)
        if found:
            return found
    return None
print(walk(json.load(sys.stdin)) or "none")' "$pid"
}
told() { grep -o -- '-> xdg_surface@[0-9]*\.set_window_geometry(0, 0, [0-9]*, [0-9]*)' "$log" | tail -1 | sed 's/.*0, 0, \([0-9]*\), \([0-9]*\))/\1 \2/'; }
wait_told() {  # w h
  for _ in $(seq 50); do [ "$(told)" = "$1 $2" ] && return 0; sleep 0.1; done
  fail "the program told $(told), not $1 $2"
}
# A key, from a virtual keyboard that stays while the program reads it.
key() { wtype -s 200 -k "$1" -s 200; }

log=$work/program.log
WAYLAND_DEBUG=1 "$program" clip640.mpg >"$log" 2>&1 &
pid=$!
for _ in $(seq 100); do [ "$(sway_rect)" != none ] && grep -q 'set_window_geometry(0, 0, 648, 579)' "$log" && break; sleep 0.1; done
[ "$(sway_rect)" != none ] || fail "sway shows no window of the program"

# Tiled: the tile is sway's; x 2 is drawn inside it.
key 2
wait_told 888 755
read -r x y w h mode <<<"$(sway_rect)"
[ "$mode" = tiled ] || fail "the window is $mode, not tiled"
[ "$x" -ge 0 ] && [ "$y" -ge 0 ] && [ $((x + w)) -le 1280 ] && [ $((y + h)) -le 900 ] || fail "the tile $w x $h at $x,$y is not on the output"
[ "$w" -ge 888 ] && [ "$h" -ge 755 ] || fail "x 2 (888 x 755) does not fit the tile $w x $h"
echo "tiled: x 2 is 888 x 755 inside sway's tile $w x $h at $x,$y, all of it on the output: ok"

# Floating: sway keeps the top-left as the window grows.
swaymsg "[pid=$pid] floating enable" >/dev/null
key 1
wait_told 648 579
swaymsg "[pid=$pid] move position 600 400" >/dev/null
for _ in $(seq 50); do [ "$(sway_rect)" = "600 400 648 579 floating" ] && break; sleep 0.1; done
[ "$(sway_rect)" = "600 400 648 579 floating" ] || fail "floating x 1 is '$(sway_rect)', not 648 x 579 at 600,400"
key 2
wait_told 888 755
for _ in $(seq 50); do [ "$(sway_rect)" = "600 400 888 755 floating" ] && break; sleep 0.1; done
[ "$(sway_rect)" = "600 400 888 755 floating" ] || fail "floating x 2 is '$(sway_rect)', not 888 x 755 at 600,400"
echo "floating: x 2 is 888 x 755 and sway kept the top-left 600,400, so $((600 + 888 - 1280)) columns on the right" \
  "and $((400 + 755 - 900)) rows at the bottom (the transport row among them) lie beyond the output: ok"
