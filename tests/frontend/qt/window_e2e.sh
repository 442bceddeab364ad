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

work="$(mktemp -d)"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  [ -f "$work/state" ] && { echo "--- window state:" >&2; cat "$work/state" >&2; }
  [ -s "$work/veltrane.err" ] && { echo "--- veltrane's messages:" >&2; cat "$work/veltrane.err" >&2; }
  exit 1
}

. "$(dirname "$0")/../../support/wait_for.sh"

state_has() { grep -qxF "$1" "$work/state"; }
state_differs_from() { [ "$(cat "$work/state")" != "$1" ]; }

window_of() {  # the visible window of the process $1
  xdotool search --all --onlyvisible --pid "$1" 2>/dev/null | head -n 1
}
has_window() { [ -n "$(window_of "$1")" ]; }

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
target_x=0 target_y=0 target_w=0 target_h=0

# Drags the files $2... from a drag_source program onto the window of the process $1.
drop_onto() {
  local window_pid="$1"
  shift
  local target source source_pid X Y WIDTH HEIGHT SCREEN from_x from_y to_x to_y
  target="$(window_of "$window_pid")"
  local before
  before="$(cat "$work/state")"
  rm -f "$work/drag.out"
  "$bin/drag_source" 20 20 "$@" >"$work/drag.out" 2>"$work/drag.err" &
  source_pid=$!
  pids+=("$source_pid")
  wait_for 30 has_window "$source_pid" || fail "the drag source did not appear"
  source="$(window_of "$source_pid")"
  sleep 0.3

  eval "$(xdotool getwindowgeometry --shell "$source")"
  from_x=$((X + WIDTH / 2)) from_y=$((Y + HEIGHT / 2))
  eval "$(xdotool getwindowgeometry --shell "$target")"
  to_x=$((X + WIDTH / 2)) to_y=$((Y + HEIGHT / 3))
  target_x=$X target_y=$Y target_w=$WIDTH target_h=$HEIGHT

  xdotool mousemove "$from_x" "$from_y"
  sleep 0.2
  xdotool mousedown 1
  sleep 0.3
  # The drag starts once the pointer moves; then it crosses over to the target in steps, so both
  # sides see the pointer enter, move and stay before the release.
  for step in 1 2 3 4 5 6 7 8; do
    xdotool mousemove $((from_x + (to_x - from_x) * step / 8)) $((from_y + (to_y - from_y) * step / 8))
    sleep 0.1
  done
  xdotool mousemove "$to_x" $((to_y + 2))
  sleep 0.3
  xdotool mouseup 1

  wait_for 10 grep -q . "$work/drag.out" || fail "the drag did not end"
  [ "$(cat "$work/drag.out")" = "dropped" ] || fail "the drop was refused: $(cat "$work/drag.out")"
  # The source may say so before the window has fetched the dropped names from it, which a source
  # gone too early would lose: it stays until the window shows the drop taken.
  wait_for 30 state_differs_from "$before" || fail "the window did not take the drop"
  # Its window would be in the way of the next drag.
  kill "$source_pid" 2>/dev/null || true
}

drop_onto "$veltrane_pid" "${files[@]}"

shoot() {  # the window's area of the screen, to $1
  import -window root -crop "${target_w}x${target_h}+${target_x}+${target_y}" +repage "$1"
}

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
  shoot "$shots-converting.png"
fi

# The text file was named by the drop, so the last word counts it among the files not converted.
last_word="status=1 of ${#files[@]} files could not be converted."
wait_for 120 state_has "$last_word" || fail "no completion"
# The last file converted was the 2-second one: the bar stays full on its two seconds.
for line in "cancel=hidden" "range=0..2" "position=2" "timer=stopped" "window=visible"; do
  state_has "$line" || fail "window state lacks $line"
done
[ -n "$shots" ] && { sleep 0.3; shoot "$shots-complete.png"; }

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
drop_onto "$veltrane_pid" "$talk"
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
size=$(stat -c %s "$wav")
u32() { od -An -tu4 -j "$1" -N4 "$wav" | tr -d ' '; }
[ "$(u32 4)" = $((size - 8)) ] || fail "talk.wav: RIFF size $(u32 4), file $size bytes"
[ "$(dd if="$wav" bs=1 skip=36 count=4 2>/dev/null)" = data ] || fail "talk.wav: no data chunk at 36"
[ "$(u32 40)" = $((size - 44)) ] || fail "talk.wav: data size $(u32 40), file $size bytes"
[ "$size" -lt $((600 * 16000 * 2)) ] || fail "talk.wav was not cut short"
echo "PASS"
