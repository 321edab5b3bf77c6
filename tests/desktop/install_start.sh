#!/usr/bin/env bash
# The installed program: cmake --install into a scratch prefix, or, given a Debian package as the
# third argument, dpkg -i into a throwaway root (its Depends checked against this system's
# packages); the files are where they belong, the desktop entry and the metainfo validate;
# --help and --version answer in one line without a display; started under Xvfb from a folder
# that has no logo clip it finds the installed one, and its help button opens the installed help;
# a file named on the command line is opened at start and two files get "One file at a time,
# please."; Escape ends the program.
set -euo pipefail
build_dir=$1
media_dir=$2
package=${3:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
id=io.github.tesaly.Decoder

if [ -z "$package" ]; then
  prefix=$work/prefix
  cmake --install "$build_dir" --prefix "$prefix" >/dev/null
  licence=share/doc/tesaly-decoder/LICENSE
else
  # dpkg's own database for the root, holding what this system has installed, so that the
  # package's Depends are checked as on a real installation; no trigger interests are copied, so
  # no other package's maintainer script runs in the root.
  root=$work/root
  mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/triggers"
  cp /var/lib/dpkg/status "$root/var/lib/dpkg/status"
  dpkg-query -W -f='${binary:Package}\n' | while read -r installed; do
    : > "$root/var/lib/dpkg/info/$installed.list"
  done
  : > "$root/var/lib/dpkg/available"
  # dpkg installs as root only; an ordinary user gets its files through fakeroot.
  dpkg=(dpkg)
  [ "$(id -u)" = 0 ] || dpkg=(fakeroot dpkg --force-not-root)
  "${dpkg[@]}" --root="$root" --log=/dev/null -i "$package" >/dev/null
  dpkg --root="$root" -s tesaly-decoder | grep -q '^Status: install ok installed$' \
    || { echo "dpkg did not install $package"; exit 1; }
  prefix=$root/usr
  licence=share/doc/tesaly-decoder/copyright
  for file in share/man/man1/tesaly-decoder.1.gz share/doc/tesaly-decoder/changelog.Debian.gz; do
    [ -f "$prefix/$file" ] || { echo "not in the package: $file"; exit 1; }
  done
  # The manual page as man shows it: its name line, and no complaint from groff.
  manual=$(zcat "$prefix/share/man/man1/tesaly-decoder.1.gz" | groff -man -Tutf8 -ww -P-cbou 2>"$work/groff.err")
  [ ! -s "$work/groff.err" ] || { cat "$work/groff.err"; exit 1; }
  grep -Eq 'tesaly-decoder +- +small skinned player' <<<"$manual" || { echo "manual page has no NAME line"; exit 1; }
  echo "dpkg -i into a scratch root, manual page: ok"
fi
program=$prefix/bin/tesaly-decoder
for file in bin/tesaly-decoder share/tesaly-decoder/example/Logo256.avi share/tesaly-decoder/decoder.chm \
            share/applications/$id.desktop share/metainfo/$id.metainfo.xml $licence; do
  [ -f "$prefix/$file" ] || { echo "not installed: $file"; exit 1; }
done
for size in 16 24 32 48 64 128 256; do
  icon=$prefix/share/icons/hicolor/${size}x${size}/apps/tesaly-decoder.png
  [ "$(identify -format '%wx%h' "$icon")" = "${size}x${size}" ] || { echo "icon $icon is not ${size}x${size}"; exit 1; }
done
desktop-file-validate "$prefix/share/applications/$id.desktop"
grep -q '^Exec=tesaly-decoder %f$' "$prefix/share/applications/$id.desktop"
appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml"
echo "installed files and validation: ok"

one_line() {  # the output of the command, which must be exactly one line
  local out
  out=$(cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$@")
  [ "$(printf '%s\n' "$out" | wc -l)" = 1 ] || { echo "not one line: $out"; exit 1; }
  printf '%s\n' "$out"
}
one_line "$program" --help | grep -q '^Usage: tesaly-decoder \[FILE\]'
one_line "$program" --version | grep -q '^tesaly-decoder [0-9]'
status=0; (cd "$work" && "$program" --no-such-option 2>/dev/null) || status=$?
[ "$status" = 2 ] || { echo "an unknown option ends with $status, not 2"; exit 1; }
echo "--help, --version, unknown option: ok"

mkdir -p "$work/elsewhere"
cp "$media_dir/clip640.mpg" "$work/elsewhere/"

cat > "$work/run.sh" <<SCRIPT
set -euo pipefail
cd "$work/elsewhere"
openbox >/dev/null 2>&1 &

wait_gone() { for _ in \$(seq 100); do kill -0 \$1 2>/dev/null || return 0; sleep 0.1; done; return 1; }
size_of() { eval "\$(xdotool getwindowgeometry --shell "\$1")"; echo "\${WIDTH}x\${HEIGHT}"; }

# No argument: the installed logo clip is found, the window takes its size; Escape ends it.
"$program" >"$work/logo.log" 2>&1 &
pid=\$!
window=\$(timeout 20 xdotool search --sync --name '^Tesaly Decoder\$' | head -n 1)
sleep 1
[ "\$(size_of \$window)" = 360x336 ] || { echo "logo window is \$(size_of \$window), not 360x336"; exit 1; }
# The help button (the fourteenth control of the transport row, 346 px wide in all, centred at the
# bottom) opens the installed decoder.chm, whose window takes the help's title.
eval "\$(xdotool getwindowgeometry --shell "\$window")"
xdotool mousemove \$((X + 4 + (WIDTH - 8 - 346) / 2 + 13 * 20 + 10)) \$((Y + HEIGHT - 4 - 10)) click 1
timeout 20 xdotool search --sync --all --onlyvisible --pid \$pid --name '^Tesaly Decoder Help' >/dev/null \
  || { echo "the help button opened no help window"; exit 1; }
xdotool key Escape
xdotool windowactivate --sync "\$window" 2>/dev/null || xdotool windowfocus --sync "\$window"
xdotool key Escape
wait_gone \$pid
wait \$pid
echo "started elsewhere, logo and help found, Escape ended it: ok"

# One file: opened after the logo, so the window takes the film's width (640 picture + frame).
"$program" clip640.mpg >"$work/file.log" 2>&1 &
pid=\$!
window=\$(timeout 20 xdotool search --sync --name '^Tesaly Decoder\$' | head -n 1)
for _ in \$(seq 50); do [ "\$(size_of \$window | cut -dx -f1)" = 648 ] && break; sleep 0.2; done
[ "\$(size_of \$window | cut -dx -f1)" = 648 ] || { echo "window is \$(size_of \$window), not 648 wide for the film"; exit 1; }
xdotool windowactivate --sync "\$window" 2>/dev/null || xdotool windowfocus --sync "\$window"
xdotool key Escape
wait_gone \$pid
wait \$pid
echo "file from the command line opened: ok"

# Two files: the drop's message box, and the logo stays.
"$program" clip640.mpg clip640.mpg >"$work/two.log" 2>&1 &
pid=\$!
timeout 20 xdotool search --sync --name '^Tesaly Decoder\$' >/dev/null
for _ in \$(seq 50); do [ "\$(xdotool search --name '^Tesaly Decoder\$' | wc -l)" -ge 2 ] && break; sleep 0.2; done
windows=\$(xdotool search --name '^Tesaly Decoder\$')
[ "\$(echo "\$windows" | wc -l)" -ge 2 ] || { echo "no message box for two files"; exit 1; }
import -window root "$work/two.png"
kill \$pid
echo "two files refused with a message box: ok"
SCRIPT

xvfb-run -a -s "-screen 0 1280x1024x24" bash "$work/run.sh"
