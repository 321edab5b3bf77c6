#!/usr/bin/env bash
# The real program under Xvfb: started in a scratch folder that holds only its logo clip, it shows
# its window at the logo's size with the logo in the picture, and the Exit button ends it with
# status 0. Without the clip it shows the notice and ends with status 0 once the notice is closed.
set -euo pipefail
program=$1
source_dir=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

run_in_xvfb() {
  xvfb-run -a -s "-screen 0 1280x1024x24" bash -c "$1"
}

mkdir -p "$work/with-logo/example" "$work/without-logo"
cp "$source_dir/example/Logo256.avi" "$work/with-logo/example/"

cat > "$work/with-logo.sh" <<SCRIPT
set -euo pipefail
cd "$work/with-logo"
openbox >/dev/null 2>&1 &
"$program" >"$work/with-logo.log" 2>&1 &
pid=\$!
window=\$(timeout 20 xdotool search --sync --name '^Tesaly Decoder\$' | head -n 1)
# The window takes the logo's size once the logo has loaded (at most 5 s).
for _ in \$(seq 50); do
  eval "\$(xdotool getwindowgeometry --shell "\$window")"
  [ "\$WIDTH,\$HEIGHT" = 360,336 ] && break
  sleep 0.1
done
echo "geometry \$WIDTH x \$HEIGHT at \$X,\$Y"
[ "\$WIDTH" = 360 ] && [ "\$HEIGHT" = 336 ] || { echo "window is \$WIDTH x \$HEIGHT, not 360 x 336"; exit 1; }
# The middle of the picture shows the logo, not the black of an empty surface (at most 5 s).
for _ in \$(seq 50); do
  import -window root "$work/shot.png"
  colour=\$(convert "$work/shot.png" -crop "1x1+\$((X + 180))+\$((Y + 100))" -depth 8 txt:- | tail -n 1)
  case "\$colour" in *"#000000"*) sleep 0.1;; *) break;; esac
done
echo "picture centre: \$colour"
case "\$colour" in *"#000000"*) echo "the picture is black"; exit 1;; esac
# Exit is the twelfth control of the centred transport row at the bottom of the client area.
xdotool mousemove \$((X + 4 + 3 + 11 * 20 + 10)) \$((Y + HEIGHT - 4 - 10)) click 1
for _ in \$(seq 100); do kill -0 \$pid 2>/dev/null || break; sleep 0.1; done
wait \$pid
SCRIPT

cat > "$work/without-logo.sh" <<SCRIPT
set -euo pipefail
cd "$work/without-logo"
openbox >/dev/null 2>&1 &
"$program" >"$work/without-logo.log" 2>&1 &
pid=\$!
window=\$(timeout 20 xdotool search --sync --name '^TessalyDecoder\$' | head -n 1)
# Escape closes the notice; pressed again (at most five times) should the first come before the
# notice took keys.
for _ in \$(seq 5); do
  xdotool windowactivate --sync "\$window" 2>/dev/null || xdotool windowfocus --sync "\$window" 2>/dev/null || true
  xdotool key Escape
  for _ in \$(seq 20); do kill -0 \$pid 2>/dev/null || break; sleep 0.1; done
  kill -0 \$pid 2>/dev/null || break
done
for _ in \$(seq 100); do kill -0 \$pid 2>/dev/null || break; sleep 0.1; done
wait \$pid
SCRIPT

run_in_xvfb "bash $work/with-logo.sh" && echo "with logo: exit status 0"
run_in_xvfb "bash $work/without-logo.sh" && echo "without logo: exit status 0"
