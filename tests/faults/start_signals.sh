#!/usr/bin/env bash
# SIGTERM and SIGINT at moments all through the start of the real program (offscreen): sent 0 to
# 400 ms after it was started, it must end within 2 s each time, with status 128 + the signal's
# number while it is still starting or 0 once its window runs (ended like Exit). The same while
# the start waits on its notice that the logo clip is missing, which nobody answers.
#   start_signals.sh PROGRAM SOURCE_DIR
set -uo pipefail
program=$(realpath "$1")
source_dir=$(realpath "$2")
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/start/example" "$work/nologo"
cp "$source_dir/example/Logo256.avi" "$work/start/example/"
# Jobs of their own: a shell without job control starts background jobs with SIGINT ignored.
set -m

now_ms() { echo $(( $(date +%s%N) / 1000000 )); }

failures=0
starting=0
running=0
# signal_at FOLDER SIGNAL DELAY_S: starts the program in FOLDER and sends SIGNAL DELAY_S later.
signal_at() {
  local folder=$1 signal=$2 delay=$3 pid status sent expected
  (cd "$folder" && exec "$program") > "$work/out" 2>&1 &
  pid=$!
  sleep "$delay"
  kill -"$signal" "$pid"
  sent=$(now_ms)
  while kill -0 "$pid" 2>/dev/null && [ $(( $(now_ms) - sent )) -lt 2000 ]; do sleep 0.02; done
  if kill -0 "$pid" 2>/dev/null; then
    kill -KILL "$pid"; wait "$pid" 2>/dev/null
    echo "FAIL: SIG$signal ${delay}s after the start in $(basename "$folder"): still running 2 s later"
    sed 's/^/    /' "$work/out" | tail -n 5
    failures=$((failures + 1))
    return
  fi
  wait "$pid"; status=$?
  expected=$(( 128 + $(kill -l "$signal") ))
  if [ "$status" = "$expected" ]; then starting=$((starting + 1))
  elif [ "$status" = 0 ]; then running=$((running + 1))
  else
    echo "FAIL: SIG$signal ${delay}s after the start in $(basename "$folder"): status $status"
    sed 's/^/    /' "$work/out" | tail -n 5
    failures=$((failures + 1))
    return
  fi
  echo "SIG$signal ${delay}s after the start in $(basename "$folder"): ended with status $status in $(( $(now_ms) - sent )) ms"
}

for signal in TERM INT; do
  for delay in 0 0.01 0.025 0.05 0.075 0.1 0.125 0.15 0.2 0.4; do signal_at "$work/start" $signal $delay; done
  # The notice comes once libmpv has failed to open the clip: well within a second.
  signal_at "$work/nologo" $signal 1
done

echo "$starting ended while starting, $running once the window ran"
[ "$starting" -gt 0 ] || { echo "FAIL: no signal came while the program was starting"; failures=$((failures + 1)); }
[ "$failures" = 0 ] || { echo "$failures failures"; exit 1; }
