#!/bin/bash
# End to end on a real X server: another program drags real files onto veltrane's window with
# real X drag and drop (driven by xdotool); checks what lands on disk and what the window shows.
#
#   window_e2e.sh BIN_DIR [SHOT_PREFIX]
#
# BIN_DIR holds veltrane, drag_source, make_opus_fixture. Needs DISPLAY (run it under
# tests/support/with_xvfb.sh). With SHOT_PREFIX, screenshots of the window go to
# SHOT_PREFIX-converting.png (mid conversion, from a longer file) and SHOT_PREFIX-complete.png.
set -euo pipefail
bin="$1"
shots="${2:-}"

. "$(dirname "$0")/e2e_common.sh"
e2e_begin

drop_dir="$work/drop"
mkdir -p "$drop_dir"
first="$drop_dir/first.opus"
spaced="$drop_dir/Grüße aus Köln.opus"
text="$drop_dir/notes.txt"
"$bin/make_opus_fixture" "$first" --channels 2 --seconds 3 --complexity 0
"$bin/make_opus_fixture" "$spaced" --channels 1 --seconds 2 --complexity 0
echo "not audio" >"$text"
files=("$first" "$text" "$spaced")
if [ -n "$shots" ]; then
  # Long enough to be caught mid-file; dropped first so the bar shows it.
  long="$drop_dir/Team meeting 2026-12-14.opus"
  "$bin/make_opus_fixture" "$long" --channels 1 --seconds 240 --signal speech --complexity 0
  files=("$long" "${files[@]}")
fi

# veltrane registers itself on the bus when it starts: in this run's own data folder.
XDG_DATA_HOME="$work/data" VELTRANE_WINDOW_STATE="$work/state" "$bin/veltrane" \
  2>"$work/veltrane.err" &
veltrane_pid=$!
pids+=("$veltrane_pid")
wait_for 30 has_window "$veltrane_pid" || fail "the veltrane window did not appear"
target="$(window_of "$veltrane_pid")"
wait_for 10 state_has "window=visible" || fail "no window state"
drop_onto "$veltrane_pid" "$bin/drag_source" "${files[@]}"

if [ -n "$shots" ]; then
  # A third of the way through the long file, so the picture shows a bar under way.
  converting() {
    grep -q '^status=Team meeting' "$work/state" || return 1
    local high position
    high="$(sed -n 's/^range=0\.\.//p' "$work/state")"
    position="$(sed -n 's/^position=//p' "$work/state")"
    [ "$high" -gt 0 ] && [ $((position * 3)) -ge "$high" ]
  }
  wait_for 120 converting || fail "never saw the long file converting"
  shoot "$target" "$shots-converting.png"
fi

# The text file was named by the drop, so the last word counts it among the files not converted.
last_word="status=1 of ${#files[@]} files could not be converted."
wait_for 120 state_has "$last_word" || fail "no completion"
# The last file converted was the 2-second one: the bar stays full on its two seconds.
for line in "cancel=hidden" "range=0..2" "position=2" "timer=stopped" "window=visible"; do
  state_has "$line" || fail "window state lacks $line"
done
[ -n "$shots" ] && { sleep 0.3; shoot "$target" "$shots-complete.png"; }

wav_format() { ffprobe -v error -show_entries stream=codec_name,sample_rate,channels -of csv=p=0 "$1"; }
[ "$(wav_format "$drop_dir/first.wav")" = "pcm_s16le,16000,2" ] || fail "first.wav: $(wav_format "$drop_dir/first.wav")"
[ "$(wav_format "$drop_dir/Grüße aus Köln.wav")" = "pcm_s16le,16000,1" ] ||
  fail "the WAV of the non-ASCII name is missing or wrong"
expected=("first.opus" "first.wav" "Grüße aus Köln.opus" "Grüße aus Köln.wav" "notes.txt")
[ -n "$shots" ] && expected+=("Team meeting 2026-12-14.opus" "Team meeting 2026-12-14.wav")
actual="$(cd "$drop_dir" && ls -1 | LC_ALL=C sort)"
expected="$(printf '%s\n' "${expected[@]}" | LC_ALL=C sort)"
[ "$actual" = "$expected" ] || fail "files after the run: $actual"

# OK ends the program at once.
xdotool windowfocus "$target"
sleep 0.2
xdotool key Return
wait_for 10 sh -c "! kill -0 $veltrane_pid" || fail "OK did not end veltrane"
wait "$veltrane_pid" || fail "veltrane ended with status $?: $(cat "$work/veltrane.err")"

# SIGTERM (as at logout) in the middle of a file: the program finishes that file with its true
# sizes, then ends by the signal.
talk="$drop_dir/talk.opus"
"$bin/make_opus_fixture" "$talk" --channels 1 --seconds 600 --complexity 0
XDG_DATA_HOME="$work/data" VELTRANE_WINDOW_STATE="$work/state" "$bin/veltrane" \
  2>"$work/veltrane.err" &
veltrane_pid=$!
pids+=("$veltrane_pid")
wait_for 30 has_window "$veltrane_pid" || fail "the second veltrane window did not appear"
wait_for 10 state_has "window=visible" || fail "no state of the second window"
drop_onto "$veltrane_pid" "$bin/drag_source" "$talk"
mid_file() {
  grep -q '^status=talk.opus' "$work/state" || return 1
  [ "$(sed -n 's/^position=//p' "$work/state")" -ge 1 ]
}
wait_for 120 mid_file || fail "never saw talk.opus converting"
kill -TERM "$veltrane_pid"
# The program may wait up to its bound for the file being written; far more is a hang: show
# where each thread is.
if ! wait_for 60 sh -c "! kill -0 $veltrane_pid"; then
  gdb -p "$veltrane_pid" --batch -ex "thread apply all bt" >&2 2>&1 || true
  fail "veltrane did not end after SIGTERM"
fi
status=0
wait "$veltrane_pid" || status=$?
[ "$status" = $((128 + 15)) ] || fail "veltrane ended with status $status, not by SIGTERM: $(cat "$work/veltrane.err")"
wav="$drop_dir/talk.wav"
wav_sizes_true "$wav" || fail "talk.wav: sizes not the file's ($(stat -c %s "$wav") bytes)"
[ "$(stat -c %s "$wav")" -lt $((600 * 16000 * 2)) ] || fail "talk.wav was not cut short"
echo "PASS"
