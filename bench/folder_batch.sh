#!/bin/bash
# A folder of voice notes given to the window on the command line, from the start of `veltrane`
# to its last word (every WAV written), against a shell loop of `ravelin` and one of `ffmpeg` over
# the same files, in one run. Prints a table with the ratios.
#
#   bench/folder_batch.sh [work-folder]        (after scripts/build.sh)
#
# Environment: RUNS (repetitions, best kept; default 3), NOTES (default 120). Needs xvfb-run and
# dbus-run-session (the window needs a display and a session bus) and ffmpeg.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bin="$root/build/bin"
work="${1:-$root/build/bench-folder}"
runs="${RUNS:-3}"
notes="${NOTES:-120}"

if [ -z "${VELTRANE_BENCH_INNER:-}" ]; then
  # The window's private display and bus; the same machine for the three contenders.
  exec env VELTRANE_BENCH_INNER=1 dbus-run-session -- xvfb-run -a -s "-screen 0 1280x1024x24" \
    "$0" "$work"
fi

mkdir -p "$work"
cd "$work"
folder="$work/notes"
# Voice notes of 10 to 70 seconds in nested folders, kept between runs.
if [ "$(find "$folder" -name '*.opus' 2>/dev/null | wc -l)" -ne "$notes" ]; then
  rm -rf "$folder"
  for ((i = 0; i < notes; i++)); do
    sub="$folder/$(printf 'week-%02d' $((i / 10)))"
    [ $((i % 3)) -eq 0 ] && sub="$sub/calls"
    mkdir -p "$sub"
    "$bin/make_opus_fixture" "$sub/$(printf 'note-%03d.opus' "$i")" --channels 1 \
      --seconds $((10 + (i * 7) % 61)) --bitrate 24000 --signal speech --seed "$i" >/dev/null
  done
fi
mapfile -t files < <(find "$folder" -name '*.opus' | sort)
seconds=$(for f in "${files[@]}"; do "$bin/ravelin" --quiet --rate 16000 "$f" - | wc -c; done |
  awk '{bytes += $1} END {printf "%.0f", bytes / 32000}')

clean() { find "$folder" -name '*.wav' -delete; }
now() { date +%s.%N; }
elapsed() { awk "BEGIN{printf \"%.2f\", $2 - $1}"; }

run_window() {
  clean
  rm -f state
  local start end pid
  start=$(now)
  XDG_DATA_HOME="$work/data" VELTRANE_WINDOW_STATE="$work/state" \
    "$bin/veltrane" "$folder" 2>/dev/null &
  pid=$!
  until grep -qxF "status=Conversion Complete." state 2>/dev/null; do sleep 0.005; done
  end=$(now)
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  elapsed "$start" "$end"
}
run_ravelin() {
  clean
  local start
  start=$(now)
  for f in "${files[@]}"; do "$bin/ravelin" --quiet --rate 16000 "$f" "${f%.opus}.wav"; done
  elapsed "$start" "$(now)"
}
run_ffmpeg() {
  clean
  local start
  start=$(now)
  for f in "${files[@]}"; do
    ffmpeg -nostdin -loglevel error -y -i "$f" -ar 16000 -sample_fmt s16 "${f%.opus}.wav"
  done
  elapsed "$start" "$(now)"
}
best() {  # function: best wall seconds over $runs runs
  local best="" t
  for ((i = 0; i < runs; i++)); do
    t=$("$1")
    if [ -z "$best" ] || awk "BEGIN{exit !($t < $best)}"; then best=$t; fi
  done
  echo "$best"
}
ratio() { awk "BEGIN{printf \"%.3f\", $1 / $2}"; }

window=$(best run_window)
wavs=$(find "$folder" -name '*.wav' | wc -l)
[ "$wavs" -eq "${#files[@]}" ] || { echo "the window wrote $wavs of ${#files[@]} WAVs" >&2; exit 1; }
ravelin=$(best run_ravelin)
ffmpeg=$(best run_ffmpeg)
clean

echo "${#files[@]} voice notes, $seconds s of audio, in nested folders; best of $runs runs"
echo
echo "| contender | wall s | files per second | time / window's |"
echo "|---|---|---|---|"
for row in "veltrane FOLDER (start to last word):$window" "shell loop of ravelin:$ravelin" \
  "shell loop of ffmpeg:$ffmpeg"; do
  name="${row%:*}" t="${row##*:}"
  echo "| $name | $t | $(awk "BEGIN{printf \"%.1f\", ${#files[@]} / $t}") | $(ratio "$t" "$window") |"
done
