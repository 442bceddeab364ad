#!/bin/bash
# A folder of voice notes given to the window on the command line, from the start of `veltrane`
# to its last word (every WAV written), against a shell loop of `ravelin` and one of `ffmpeg` over
# the same files, in one run. Prints a table with the ratios.
#
#   bench/folder_batch.sh [work-folder]        (after scripts/build.sh)
#
# Environment: RUNS (repetitions, best kept; default 3), NOTES (default 500). Needs xvfb-run and
# dbus-run-session (the window needs a display and a session bus) and ffmpeg.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bin="$root/build/bin"
work="${1:-$root/build/bench-folder}"
runs="${RUNS:-3}"
notes="${NOTES:-500}"

if [ -z "${VELTRANE_BENCH_INNER:-}" ]; then
  # The window's private display and bus; the same machine for the three contenders.
  exec env VELTRANE_BENCH_INNER=1 dbus-run-session -- xvfb-run -a -s "-screen 0 1280x1024x24" \
    "$0" "$work"
fi

mkdir -p "$work"
cd "$work"
folder="$work/notes"
# Voice notes of 3 to 19 seconds in nested folders, kept between runs.
if [ "$(find "$folder" -name '*.opus' 2>/dev/null | wc -l)" -ne "$notes" ]; then
  rm -rf "$folder"
  for ((i = 0; i < notes; i++)); do
    sub="$folder/$(printf 'week-%02d' $((i / 10)))"
    [ $((i % 3)) -eq 0 ] && sub="$sub/calls"
    mkdir -p "$sub"
    "$bin/make_opus_fixture" "$sub/$(printf 'note-%03d.opus' "$i")" --channels 1 \
      --seconds $((3 + (i * 7) % 17)) --bitrate 24000 --signal speech --seed "$i" >/dev/null
  done
fi
mapfile -t files < <(find "$folder" -name '*.opus' | sort)
seconds=$(for f in "${files[@]}"; do "$bin/ravelin" --quiet --rate 16000 "$f" - | wc -c; done |
  awk '{bytes += $1} END {printf "%.0f", bytes / 32000}')

clean() { find "$folder" -name '*.wav' -delete; }
now() { date +%s.%N; }
# Each run prints "WALL CPU": wall seconds from start to the last WAV, and the processor seconds
# (user + system) of the programs doing the work, which the machine's other load disturbs less.
cpu_of() { awk '{cpu += $1 + $2} END {printf "%.2f", cpu}' "$1"; }

# Processor seconds (user + system) of a running process, its ended children's included.
process_cpu() { awk -v tick="$(getconf CLK_TCK)" '{printf "%.2f", ($14 + $15 + $16 + $17) / tick}' "/proc/$1/stat"; }
run_window() {
  clean
  rm -f state
  local start end pid window decoder
  start=$(now)
  XDG_DATA_HOME="$work/data" VELTRANE_WINDOW_STATE="$work/state" "$bin/veltrane" "$folder" \
    2>/dev/null &
  pid=$!
  # Polled at a fifth of the window's own tick: faster polling would take the CPU from it.
  until grep -qxF "status=Conversion Complete." state 2>/dev/null; do sleep 0.025; done
  end=$(now)
  # Read before the end: the window's decoding process is a process of its own, which the
  # window's own counts leave out.
  window=$(process_cpu "$pid")
  decoder=$(process_cpu "$(pgrep -P "$pid" -f "veltrane-decoder --serve")")
  echo "$window $decoder" >window-split.txt
  kill -TERM "$pid" || true
  wait "$pid" 2>/dev/null || true
  echo "$(awk "BEGIN{printf \"%.2f\", $end - $start}") $(awk "BEGIN{printf \"%.2f\", $window + $decoder}")"
}
run_loop() {  # ravelin or ffmpeg, once per file
  clean
  rm -f cpu.txt
  local start end
  start=$(now)
  for f in "${files[@]}"; do
    if [ "$1" = ravelin ]; then
      /usr/bin/time -a -f "%U %S" -o cpu.txt "$bin/ravelin" --quiet --rate 16000 "$f" "${f%.opus}.wav"
    else
      /usr/bin/time -a -f "%U %S" -o cpu.txt ffmpeg -nostdin -loglevel error -y -i "$f" \
        -ar 16000 -sample_fmt s16 "${f%.opus}.wav"
    fi
  done
  end=$(now)
  echo "$(awk "BEGIN{printf \"%.2f\", $end - $start}") $(cpu_of cpu.txt)"
}

# The contenders take turns, so that a burst of other work on the machine falls on all of them;
# the best wall time and the least processor time of each are kept.
declare -A wall cpu
keep() {  # name, "WALL CPU"
  local w="${2% *}" c="${2#* }"
  if [ -z "${wall[$1]:-}" ] || awk "BEGIN{exit !($w < ${wall[$1]})}"; then wall[$1]=$w; fi
  if [ -z "${cpu[$1]:-}" ] || awk "BEGIN{exit !($c < ${cpu[$1]})}"; then cpu[$1]=$c; fi
}
for ((i = 0; i < runs; i++)); do
  keep window "$(run_window)"
  split="$(cat window-split.txt)"
  wavs=$(find "$folder" -name '*.wav' | wc -l)
  [ "$wavs" -eq "${#files[@]}" ] || { echo "the window wrote $wavs of ${#files[@]} WAVs" >&2; exit 1; }
  keep ravelin "$(run_loop ravelin)"
  keep ffmpeg "$(run_loop ffmpeg)"
done
clean
ratio() { awk "BEGIN{printf \"%.3f\", $1 / $2}"; }

echo "${#files[@]} voice notes, $seconds s of audio, in nested folders; best of $runs turns"
echo
echo "| contender | wall s | files per second | wall / window's | CPU s | CPU / window's |"
echo "|---|---|---|---|---|---|"
for row in "veltrane FOLDER (start to last word):window" "shell loop of ravelin:ravelin" \
  "shell loop of ffmpeg:ffmpeg"; do
  name="${row%:*}" key="${row##*:}"
  t="${wall[$key]}" c="${cpu[$key]}"
  echo "| $name | $t | $(awk "BEGIN{printf \"%.1f\", ${#files[@]} / $t}") |" \
    "$(ratio "$t" "${wall[window]}") | $c | $(ratio "$c" "${cpu[window]}") |"
done
echo
echo "The window's processor time in its last turn: its own process ${split% *} s, its decoding" \
  "process ${split#* } s."
