#!/usr/bin/env bash
# Films on slow storage: a loop device whose reads the kernel's block I/O controller throttles
# (cgroup v1 blkio.throttle.read_bps_device, or v2 io.max), the real program under Xvfb with a
# session bus of its own, the film named on the command line. Throughout each open an outside
# pinger asks the window over MPRIS for its metadata and notes how long each answer takes.
#   1. a 44 MB MPEG-1 elementary stream (.m1v) at 2 MB/s and a 1.7 MB program stream at 200 kB/s
#      open, with the true length, and the window answers all the while;
#   2. SIGTERM 3 s into an open ends the program within a second;
#   3. a drive that stops answering (1 byte a second): the open ends after 10 s with a message
#      box, and once the drive answers again no thread and no descriptor of the open is left.
# Needs root, a loop device, ext4 and the block I/O controller: without them it is skipped (77).
#   slow_disc.sh PROGRAM SOURCE_DIR
set -euo pipefail
program=$1
source_dir=$2
# An answer slower than this fails the test: the window blocked for 8 to 20 s before; the figures
# themselves are printed (the target of 100 ms is a measure, not a timed test's bound).
worst_allowed_ms=${TD_SLOW_DISC_WORST_MS:-500}

skip() { echo "SKIP: $*"; exit 77; }
[ "$(id -u)" = 0 ] || skip "needs root"
command -v losetup >/dev/null && command -v mkfs.ext4 >/dev/null || skip "needs losetup and mkfs.ext4"
grep -qw ext4 /proc/filesystems || skip "no ext4 in this kernel"
if [ -e /sys/fs/cgroup/blkio/blkio.throttle.read_bps_device ]; then
  cgroup=/sys/fs/cgroup/blkio/td-slow-disc-$$
elif grep -qw io /sys/fs/cgroup/cgroup.controllers 2>/dev/null; then
  cgroup=/sys/fs/cgroup/td-slow-disc-$$
else
  skip "no block I/O controller"
fi

work=$(mktemp -d)
device=""
cleanup() {
  set +e
  [ -d "$cgroup" ] && { while read -r pid; do echo "$pid" > "$(dirname "$cgroup")/cgroup.procs"; done < "$cgroup/cgroup.procs"; rmdir "$cgroup"; }
  mountpoint -q "$work/disc" && umount "$work/disc"
  [ -n "$device" ] && losetup -d "$device"
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$cgroup" || skip "cannot make a cgroup"
mkdir -p "$work/disc" "$work/start/example"
cp "$source_dir/example/Logo256.avi" "$work/start/example/"

# The films, made here, and their true picture counts.
ff=(ffmpeg -hide_banner -loglevel error -y)
"${ff[@]}" -f lavfi -i "testsrc2=size=352x240:rate=30000/1001:duration=70" \
  -c:v mpeg1video -b:v 5M -minrate 5M -maxrate 5M -bufsize 2M -g 18 -f mpeg1video "$work/long.m1v"
"${ff[@]}" -f lavfi -i "testsrc2=size=352x240:rate=30000/1001:duration=10" \
  -f lavfi -i "sine=frequency=440:duration=10" -c:v mpeg1video -b:v 1150k -g 18 -c:a mp2 -b:a 224k \
  -f mpeg "$work/short.mpg"
pictures() { ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames -of csv=p=0 "$1"; }
long_pictures=$(pictures "$work/long.m1v")
short_pictures=$(pictures "$work/short.mpg")

truncate -s 160M "$work/disc.img"
mkfs.ext4 -q -F "$work/disc.img"
device=$(losetup -f --show "$work/disc.img") || skip "no free loop device"
mount "$device" "$work/disc"
cp "$work/long.m1v" "$work/short.mpg" "$work/disc/"
sync
majmin=$(lsblk -dno MAJ:MIN "$device" | tr -d ' ')

cat > "$work/inner.sh" <<SCRIPT
set -uo pipefail
fail() { echo "FAIL: \$*"; tail -5 "$work/program.log"; exit 1; }
# limit BYTES_PER_SECOND (0: none)
limit() {
  if [ -e "$cgroup/blkio.throttle.read_bps_device" ]; then
    echo "$majmin \$1" > "$cgroup/blkio.throttle.read_bps_device"
  elif [ "\$1" = 0 ]; then
    echo "$majmin rbps=max" > "$cgroup/io.max"
  else
    echo "$majmin rbps=\$1" > "$cgroup/io.max"
  fi
}
# Nothing of the films stays in the page cache: every open reads the device. Done before the
# limit changes: a read still queued at the old rate (a film given up) goes through first.
uncache() { umount "$work/disc" && mount "$device" "$work/disc" || fail "the disc could not be mounted again"; }
now_ms() { echo \$((\$(date +%s%N) / 1000000)); }
metadata() {
  dbus-send --session --print-reply --reply-timeout=20000 --dest=org.mpris.MediaPlayer2.tesaly-decoder \
    /org/mpris/MediaPlayer2 org.freedesktop.DBus.Properties.Get \
    string:org.mpris.MediaPlayer2.Player string:Metadata 2>/dev/null
}
# start FILM: the program in the throttled cgroup, its pid in \$pid, once its bus name answers
# (before the film named is opened: that comes once the window's run has started).
start() {
  (echo \$BASHPID > "$cgroup/cgroup.procs" && cd "$work/start" && exec "$program" "\$1") > "$work/program.log" 2>&1 &
  pid=\$!
  for _ in \$(seq 200); do metadata >/dev/null && return 0; kill -0 \$pid 2>/dev/null || break; sleep 0.05; done
  fail "the program did not start"
}
# ping_until WHAT SECONDS: asks the metadata again and again until it holds WHAT or SECONDS pass;
# sets \$worst (the slowest answer, ms), \$answers, \$took (ms) and \$reply.
ping_until() {
  worst=0 answers=0
  local begin=\$(now_ms)
  while :; do
    local t0=\$(now_ms)
    reply=\$(metadata)
    local t1=\$(now_ms)
    answers=\$((answers + 1))
    [ \$((t1 - t0)) -gt \$worst ] && worst=\$((t1 - t0))
    took=\$((t1 - begin))
    grep -q "\$1" <<<"\$reply" && return 0
    [ \$took -gt \$((\$2 * 1000)) ] && return 1
    sleep 0.02
  done
}
# quit: SIGTERM, and the program must be gone within 10 s.
quit() {
  kill -TERM \$pid
  for _ in \$(seq 200); do kill -0 \$pid 2>/dev/null || break; sleep 0.05; done
  kill -0 \$pid 2>/dev/null && { kill -KILL \$pid; limit 0; fail "still running 10 s after SIGTERM"; }
  wait \$pid
}
length_pictures() { awk '/mpris:length/ { getline; print \$3 }' <<<"\$reply" | awk -v fps=\$1 '{ printf "%d\n", \$1 * fps / 1e6 + 0.5 }'; }

for film in "long.m1v 2097152 $long_pictures" "short.mpg 204800 $short_pictures"; do
  set -- \$film
  uncache
  limit \$2
  start "$work/disc/\$1"
  ping_until "\$1" 60 || fail "\$1 at \$2 B/s: not open after 60 s"
  got=\$(length_pictures 29.97002997)
  [ "\$got" = "\$3" ] || fail "\$1: \$got pictures long, not \$3"
  [ \$worst -le $worst_allowed_ms ] || fail "\$1 at \$2 B/s: the window took \$worst ms to answer"
  echo "\$1 at \$2 B/s: open in \$took ms, \$answers answers during the open, the slowest \$worst ms; \$got pictures"
  quit
done

# SIGTERM 3 s into an open (the long stream at 200 kB/s opens in about 10 s).
uncache
limit 204800
start "$work/disc/long.m1v"
sleep 3
metadata | grep -q long.m1v && fail "the open at 200 kB/s was over within 3 s: nothing to interrupt"
sent=\$(now_ms)
kill -TERM \$pid
for _ in \$(seq 200); do kill -0 \$pid 2>/dev/null || break; sleep 0.01; done
ended=\$((\$(now_ms) - sent))
kill -0 \$pid 2>/dev/null && { kill -KILL \$pid; fail "SIGTERM during an open: still running after 2 s"; }
wait \$pid; status=\$?
[ \$status = 0 ] || fail "SIGTERM during an open: exit status \$status"
[ \$ended -le 1000 ] || fail "SIGTERM during an open: ended after \$ended ms"
echo "SIGTERM 3 s into an open at 200 kB/s: ended in \$ended ms with status 0"

# A drive that stops answering.
uncache
limit 1
start "$work/disc/long.m1v"
threads_before=\$(ls /proc/\$pid/task | wc -l)
boxes() { xdotool search --onlyvisible --name '^Tesaly Decoder\$' 2>/dev/null | wc -l; }
windows=\$(boxes)
begin=\$(now_ms)
worst=0
while [ "\$(boxes)" -le "\$windows" ]; do
  t0=\$(now_ms); metadata >/dev/null; t1=\$(now_ms)
  [ \$((t1 - t0)) -gt \$worst ] && worst=\$((t1 - t0))
  [ \$((t1 - begin)) -gt 30000 ] && fail "a stalled drive: no message after 30 s"
  sleep 0.05
done
waited=\$((\$(now_ms) - begin))
[ \$waited -ge 9000 ] || fail "a stalled drive: the open ended after \$waited ms, before its 10 s"
metadata | grep -q long.m1v && fail "a stalled drive: the film counts as open"
[ \$worst -le $worst_allowed_ms ] || fail "a stalled drive: the window took \$worst ms to answer"
held=\$(ls -l /proc/\$pid/fd | grep -c "$work/disc" || true)
echo "a stalled drive: the open ended after \$waited ms with a message box, the slowest answer \$worst ms; while the drive stays silent the open's read holds \$held descriptor(s)"
limit 0
for _ in \$(seq 100); do
  [ "\$(ls -l /proc/\$pid/fd | grep -c "$work/disc" || true)" = 0 ] && [ "\$(ls /proc/\$pid/task | wc -l)" -le "\$threads_before" ] && break
  sleep 0.05
done
left=\$(ls -l /proc/\$pid/fd | grep -c "$work/disc" || true)
[ "\$left" = 0 ] || fail "a stalled drive: \$left descriptor(s) of the film left once the drive answers"
[ "\$(ls /proc/\$pid/task | wc -l)" -le "\$threads_before" ] || fail "a stalled drive: a thread of the open is left once the drive answers"
echo "once the drive answers again: no descriptor of the film and no thread of the open left"
quit
SCRIPT

dbus-run-session -- xvfb-run -a -s "-screen 0 1280x1024x24" bash "$work/inner.sh"
