#!/usr/bin/env bash
# The real program started where the memory or the threads its start needs may not be had: under
# a sweep of address-space limits (ulimit -v, from the least the program's libraries load in to
# well above what the start takes), or of thread limits (ulimit -u, as the user nobody, since
# root is not held to it). At every limit the program either ends within 5 s with a non-zero
# status and a line saying why it cannot start, or it is running its window, which a SIGTERM then
# ends the way Exit does, status 0, within 2 s. Waiting for ever, crashing, or a SIGTERM that
# finds it still starting fail. The lowest limit must refuse and the highest must run, so that
# neither answer alone passes.
#   start_limits.sh memory|threads PROGRAM SOURCE_DIR
# The platform is QT_QPA_PLATFORM's (the offscreen one unless set; xcb under xvfb-run).
set -uo pipefail
kind=$1
program=$(realpath "$2")
source_dir=$(realpath "$3")
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
mkdir -p "$work/example"
cp "$source_dir/example/Logo256.avi" "$work/example/"
chmod -R a+rX "$work"
cd "$work"

nobody=(setpriv --reuid=nobody --regid=nogroup --clear-groups)

now_ms() { echo $(( $(date +%s%N) / 1000000 )); }

failures=0
first=""
last=""
# run_at LIMIT: starts the program under `ulimit -v LIMIT` (KiB) or `ulimit -u LIMIT`.
run_at() {
  local limit=$1 pid status start elapsed outcome
  if [ "$kind" = memory ]; then
    ( ulimit -v "$limit"; exec "$program" ) > "$work/out" 2>&1 &
  else
    # Started straight, so that $! is the program itself.
    "${nobody[@]}" bash -c 'ulimit -u "$1"; exec "$2"' - "$limit" "$program" > "$work/out" 2>&1 &
  fi
  pid=$!
  start=$(now_ms)
  while kill -0 "$pid" 2>/dev/null && [ $(( $(now_ms) - start )) -lt 5000 ]; do sleep 0.05; done
  if kill -0 "$pid" 2>/dev/null; then
    kill -TERM "$pid"
    local ended=$(now_ms)
    while kill -0 "$pid" 2>/dev/null && [ $(( $(now_ms) - ended )) -lt 2000 ]; do sleep 0.05; done
    if kill -0 "$pid" 2>/dev/null; then
      kill -KILL "$pid"; wait "$pid" 2>/dev/null
      outcome="FAIL: still running 2 s after SIGTERM"
    else
      wait "$pid"; status=$?
      if [ "$status" = 0 ]; then outcome=ran
      else outcome="FAIL: still starting after 5 s; SIGTERM ended it with status $status"; fi
    fi
  else
    wait "$pid"; status=$?
    elapsed=$(( $(now_ms) - start ))
    if [ "$status" = 0 ]; then outcome="FAIL: ended by itself with status 0"
    elif ! grep -q '^tesaly-decoder: cannot start: ' "$work/out"; then outcome="FAIL: status $status without saying why"
    else outcome=refused; fi
    outcome="$outcome (status $status after $elapsed ms)"
  fi
  echo "limit $limit: $outcome"
  case $outcome in
    FAIL*) failures=$((failures + 1)); sed 's/^/    /' "$work/out" | grep -v 'XDG_RUNTIME_DIR' | tail -n 5 ;;
  esac
  [ -n "$first" ] || first=$outcome
  last=$outcome
}

if [ "$kind" = memory ]; then
  # The least address space (KiB) in which the program's libraries load and it answers --version.
  low=65536 high=2097152
  ( ulimit -v $high; exec "$program" --version ) > /dev/null 2>&1 || { echo "FAIL: no start even with $high KiB"; exit 1; }
  while [ $((high - low)) -gt 1024 ]; do
    mid=$(( (low + high) / 2 ))
    if ( ulimit -v $mid; exec "$program" --version ) > /dev/null 2>&1; then high=$mid; else low=$mid; fi
  done
  echo "the libraries load in $high KiB"
  # Every 5 MiB over the range where the start used to fail in turn (libmpv's core waiting for
  # its thread, the engine's threads, pictures, libmpv's own threads, the logo, the session bus),
  # then wider steps to well above what the start and a first film take.
  for mib in $(seq 2 5 102) 120 140 160 180 200 240 320; do run_at $(( high + mib * 1024 )); done
else
  if [ "$(id -u)" != 0 ] || ! command -v setpriv > /dev/null || ! "${nobody[@]}" test -x "$program"; then
    echo "SKIP: the user nobody cannot be taken on or cannot run $program"
    exit 77
  fi
  # ulimit -u counts every thread and process of the user: nobody must have none of its own.
  if pgrep -u nobody > /dev/null; then echo "SKIP: the user nobody has processes of its own"; exit 77; fi
  # One thread more at each step: the start used to stop at a different step for each of 1 to 6.
  for threads in $(seq 1 12) 16; do run_at "$threads"; done
fi

case $first in refused*) ;; *) echo "FAIL: the lowest limit did not refuse the start"; failures=$((failures + 1)) ;; esac
[ "$last" = ran ] || { echo "FAIL: the highest limit did not let the program start"; failures=$((failures + 1)); }
[ "$failures" = 0 ] || { echo "$failures failures"; exit 1; }
echo "every limit: refused with a reason within 5 s, or started and ended by SIGTERM with status 0"
