#!/usr/bin/env bash
# The soak run's action log: a short run with a fixed seed writes one numbered line per action
# it counts, and a run ended by SIGABRT or SIGSEGV halfway keeps the actions up to the signal and
# names its log on stderr, still dying by that signal.
#   action_log.sh TESALY_SOAK   (TD_TEST_MEDIA, TD_HOSTILE_CORPUS and QT_QPA_PLATFORM set)
set -euo pipefail
soak=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The run's own temporary folders (its start folder, the Video CD image) go here too, since a
# killed run cannot remove them.
export TMPDIR=$work
ulimit -c 0
seed=20261218
# The 4096 x 4096 films take seconds each to open; a few seconds of small files are enough here.
options=(--seed "$seed" --exclude huge-4096)
# On a failure, the run's own output, set off (scripts/test picks the soak's seed lines out of the
# suite's log, and these are not the suite's soak run).
run=
fail() {
  echo "FAIL: $*"
  [ -z "$run" ] || sed 's/^/  | /' "$work/$run.out" "$work/$run.err" | grep -v 'never opened' | tail -n 40
  exit 1
}

# The log's lines are actions #1 to #N in order, or notes, each after non-decreasing seconds;
# prints N.
check_log() {
  awk -v file="$1" '
    !/^[0-9]+\.[0-9][0-9][0-9] (#[0-9]+ .|\()/ { print "malformed line " NR " of " file ": " $0; exit 1 }
    $1 + 0 < last { print "time goes back at line " NR " of " file; exit 1 }
    { last = $1 + 0 }
    $2 ~ /^#/ { if (substr($2, 2) + 0 != ++n) { print "line " NR " of " file " is " $2 ", not #" n; exit 1 } }
    END { if (n == 0) { print "no actions in " file; exit 1 } print n }' "$1"
}

# A run that ends by itself: status 0 or 1 (too short for every target), or 3 when the watchdog
# found a stall (then its list of last actions stands for the figures).
run=run
status=0
"$soak" --seconds 3 "${options[@]}" --action-log "$work/run.log" > "$work/run.out" 2> "$work/run.err" || status=$?
grep -A1 "^soak: seed $seed," "$work/run.out" | grep -qxF "soak: action log $work/run.log" ||
  fail "the action log is not named after the seed"
logged=$(check_log "$work/run.log") || fail "$logged"
case $status in
  0|1) counted=$(sed -n 's/^soak: actions \([0-9]*\),.*/\1/p' "$work/run.out") ;;
  3) counted=$(grep -o '^  #[0-9]*' "$work/run.err" | tail -n 1 | tr -d ' #') ;;
  *) fail "exit status $status" ;;
esac
[ "$logged" = "$counted" ] || fail "$logged actions logged, $counted counted by the run"
[ "$logged" -ge 10 ] || fail "only $logged actions in 3 s"
echo "a run of 3 s (status $status): $logged actions logged, as many as it counted"

# A run that dies: the signal comes once 20 actions are logged.
for signal in ABRT SEGV; do
  run=$signal
  log=$work/$signal.log
  "$soak" --seconds 60 "${options[@]}" --action-log "$log" > "$work/$signal.out" 2> "$work/$signal.err" &
  pid=$!
  for _ in $(seq 150); do
    logged=$(grep -c '^[0-9.]* #' "$log" 2>/dev/null || true)
    [ "${logged:-0}" -ge 20 ] && break
    kill -0 $pid 2>/dev/null || break
    sleep 0.1
  done
  kill -$signal $pid || fail "SIG$signal: the run ended before the signal"
  status=0
  wait $pid || status=$?
  [ "$status" = $((128 + $(kill -l $signal))) ] || fail "SIG$signal: exit status $status"
  line=$(grep "^soak: SIG$signal at action #" "$work/$signal.err") || fail "SIG$signal: no crash line"
  [[ $line == *"; the actions up to it are in $log" ]] || fail "SIG$signal: the crash line does not name the log: $line"
  named=${line#*#}
  named=${named%%;*}
  logged=$(check_log "$log") || fail "$logged"
  # The line of an action is written before its number is noted: the signal may fall between.
  [ "$named" -ge 20 ] && [ "$logged" -ge "$named" ] && [ "$logged" -le $((named + 1)) ] ||
    fail "SIG$signal: the log has $logged actions, the crash line names #$named"
  echo "SIG$signal: $line; the log has its $logged actions"
done
