#!/bin/bash
# How ravelin answers stop signals, whoever sends them: one request to stop, however many signals
# it arrives as (a terminal's hang-up to its whole process group, `timeout`, which signals the
# program and then its group), finishes the WAV with the samples so far and its true sizes, both
# where the decoding runs in a confined process of its own (a named file in) and in ravelin's own
# process (standard input); a second request, later, ends the program at once.
#
#   ravelin_stop_signals.sh BIN_DIR [ROW...]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/../frontend/qt/e2e_common.sh"

bin="$(cd "$1" && pwd)"
shift
e2e_begin
"$bin/make_opus_fixture" "$work/long.opus" --channels 1 --seconds 1200 --complexity 0
"$bin/ravelin" --quiet --rate 16000 "$work/long.opus" "$work/whole.wav"

# stopped_wav_is_sound WAV: true sizes, fewer samples than the whole, and its samples the first
# ones of the uninterrupted conversion, but for its last few: a stop ends the stream there, so the
# resampler gives out what it holds (at most 64 samples at these rates).
stopped_wav_is_sound() {
  local size
  wav_sizes_true "$1" || fail "$(basename "$1"): missing, or its sizes are not true"
  size=$(stat -c %s "$1")
  [ "$size" -lt "$(stat -c %s "$work/whole.wav")" ] || fail "$(basename "$1"): went on to the end"
  [ "$size" -gt $((44 + 128)) ] || return 0
  cmp -s -n $((size - 44 - 128)) <(tail -c +45 "$1") <(tail -c +45 "$work/whole.wav") ||
    fail "$(basename "$1"): its samples are not the first ones of the whole conversion"
}

# The size of the file ravelin writes for out.wav in the row (its unnamed or named temporary).
temporary_size() {
  local fd
  for fd in /proc/"$ravelin_pid"/fd/*; do
    case "$(readlink "$fd")" in
      "$row/#"* | "$row/.out.wav"*.part) stat -L -c %s "$fd"; return 0 ;;
    esac
  done
  return 1
}
under_way() { [ "$(temporary_size)" -gt 100000 ]; }

# ended_with STATUS: ravelin ($ravelin_pid) ends, with STATUS.
ended_with() {
  local status=0
  wait_for 60 sh -c "! kill -0 $ravelin_pid" || fail "ravelin did not end"
  wait "$ravelin_pid" || status=$?
  [ "$status" = "$1" ] || fail "ravelin ended with $status, not $1: $(cat "$row/err")"
}

# A closed terminal: SIGHUP to ravelin's whole process group, its decoding process included.
row_hangup() {  # confined | in-process
  row="$work/hangup-$1"
  mkdir -p "$row"
  if [ "$1" = confined ]; then
    setsid "$bin/ravelin" --quiet --rate 16000 "$work/long.opus" "$row/out.wav" 2>"$row/err" &
  else
    setsid "$bin/ravelin" --quiet --rate 16000 - "$row/out.wav" <"$work/long.opus" 2>"$row/err" &
  fi
  ravelin_pid=$!
  pids+=("$ravelin_pid")
  wait_for 60 under_way || fail "the conversion never got under way: $(cat "$row/err")"
  [ "$(ps -o pgid= "$ravelin_pid" | tr -d ' ')" = "$ravelin_pid" ] || fail "not a group of its own"
  if [ "$1" = confined ]; then
    pgrep -P "$ravelin_pid" -f veltrane-decoder >/dev/null || fail "no decoding process"
  else
    ! pgrep -P "$ravelin_pid" -f veltrane-decoder >/dev/null || fail "a decoding process"
  fi
  kill -HUP -- "-$ravelin_pid"
  ended_with 129
  [ ! -s "$row/err" ] || fail "said: $(cat "$row/err")"
  stopped_wav_is_sound "$row/out.wav"
}

# `timeout -s TERM` sends SIGTERM to ravelin and at once to its group, ravelin again: one request.
# Its timer is told to run out (SIGALRM, as its own timer does) once the output is open, so that
# a loaded machine cannot make the stop come before the run has begun.
row_timeout() {
  local run status timer
  for run in $(seq 1 20); do
    row="$work/timeout/$run"
    mkdir -p "$row"
    timeout --preserve-status -s TERM 1d "$bin/ravelin" --quiet --rate 16000 "$work/long.opus" \
      "$row/out.wav" 2>"$row/err" &
    timer=$!
    pids+=("$timer")
    ravelin_started() { ravelin_pid="$(pgrep -x -P "$timer" ravelin)"; }
    wait_for 30 ravelin_started || fail "run $run: ravelin did not start"
    wait_for 60 temporary_size || fail "run $run: the output was never opened"
    kill -ALRM "$timer"
    ravelin_pid=$timer
    ended_with 143
    [ ! -s "$row/err" ] || fail "run $run said: $(cat "$row/err")"
    # A stop before the first sample leaves an empty WAV, which begins the whole one too.
    wav_sizes_true "$row/out.wav" || fail "run $run left no sound WAV"
    [ "$(stat -c %s "$row/out.wav")" = 44 ] || stopped_wav_is_sound "$row/out.wav"
  done
}

# Two stops a second apart are two requests: the second ends ravelin at once, even while it puts
# the finished file in place. strace holds the call that names the file for a few seconds, so
# the second signal comes during it; then it is delivered, and ends the process. Two signals at
# once, in the same place, are one request: the run ends as the first asked.
row_second_request() {  # second-request | together
  row="$work/$1"
  mkdir -p "$row"
  ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" strace -f -o "$row/trace" -e trace=linkat \
    -e inject=linkat:delay_enter=4000000:when=1 \
    "$bin/ravelin" --quiet --rate 16000 "$work/long.opus" "$row/out.wav" 2>"$row/err" &
  local tracer=$!
  pids+=("$tracer")
  # By name: strace forks short-lived children of its own to probe ptrace before it starts ours.
  ravelin_started() { ravelin_pid="$(pgrep -x -P "$tracer" ravelin)"; }
  wait_for 30 ravelin_started || fail "ravelin did not start"
  wait_for 60 under_way || fail "the conversion never got under way: $(cat "$row/err")"
  local pid="$ravelin_pid"
  if [ "$1" = together ]; then
    kill -INT "$pid"
    kill -TERM "$pid"
  else
    kill -INT "$pid"
    # The run has finished its file and waits to name it.
    wait_for 30 grep -q "^$pid  *linkat" "$row/trace" || fail "the file was never named"
    sleep 1
    kill -INT "$pid"
  fi
  ravelin_pid=$tracer
  ended_with 130
  if [ "$1" = together ]; then
    grep -q "^$pid  *+++ exited with 130 +++" "$row/trace" || fail "not ended as asked: $(tail -n 3 "$row/trace")"
    stopped_wav_is_sound "$row/out.wav"
  else
    grep -q "^$pid  *+++ killed by SIGINT +++" "$row/trace" || fail "not ended at once: $(tail -n 3 "$row/trace")"
  fi
}

rows=("$@")
[ ${#rows[@]} -gt 0 ] || rows=(hangup-confined hangup-in-process timeout second-request together)
for name in "${rows[@]}"; do
  case "$name" in
    hangup-confined) row_hangup confined ;;
    hangup-in-process) row_hangup in-process ;;
    timeout) row_timeout ;;
    second-request | together) row_second_request "$name" ;;
    *) fail "no row named $name" ;;
  esac
  echo "ok $name"
done
echo "PASS"
