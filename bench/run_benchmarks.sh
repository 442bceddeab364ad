#!/bin/bash
# Speed and memory of a 16 kHz conversion against the library floor, side by side in one run.
#   bench/run_benchmarks.sh [work-folder]        (after scripts/build.sh)
# One recording on two threads against ffmpeg and the one-thread loop: bench/two_threads.sh.
# Environment: RUNS (wall-time repetitions, best kept; default 3), CALLGRIND_SECONDS (length of
# the excerpt counted under callgrind; default 60), NOTES (voice notes in the batch; default 200).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bin="$root/build/bin"
# The generated inputs are kept between runs, in the build folder rather than a shared one.
work="${1:-$root/build/bench-work}"
runs="${RUNS:-3}"
callgrind_seconds="${CALLGRIND_SECONDS:-60}"
notes="${NOTES:-200}"
mkdir -p "$work"
cd "$work"

make_input() {  # name, then make_opus_fixture options
  local name="$1"; shift
  [ -f "$name" ] || "$bin/make_opus_fixture" "$name" "$@" >/dev/null
}
make_input music10.opus --channels 2 --seconds 600 --bitrate 96000 --signal music --seed 7
make_input speech10.opus --channels 1 --seconds 600 --bitrate 24000 --signal speech --seed 8
make_input speech60.opus --channels 1 --seconds 3600 --bitrate 24000 --signal speech --seed 9
make_input music-cg.opus --channels 2 --seconds "$callgrind_seconds" --bitrate 96000 --signal music --seed 7
make_input speech-cg.opus --channels 1 --seconds "$callgrind_seconds" --bitrate 24000 --signal speech --seed 8

best_wall() {  # command...: best elapsed seconds over $runs runs
  local best="" t
  for ((i = 0; i < runs; i++)); do
    /usr/bin/time -f %e -o time.txt "$@" >/dev/null 2>&1
    t=$(tail -1 time.txt)
    if [ -z "$best" ] || awk "BEGIN{exit !($t < $best)}"; then best=$t; fi
  done
  echo "$best"
}
instructions() {  # command...: instructions counted by callgrind
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null |
    awk '/Collected/ {print $4}'
}
peak_kib() {  # command...: peak resident memory in KiB
  /usr/bin/time -f %M -o time.txt "$@" >/dev/null 2>&1
  tail -1 time.txt
}
ratio() { awk "BEGIN{printf \"%.3f\", $1 / $2}"; }

echo "| input | ravelin wall s | floor wall s | wall ratio | ravelin instr | floor instr | instr ratio |"
echo "|---|---|---|---|---|---|---|"
for kind in music speech; do
  full="${kind}10.opus"
  excerpt="${kind}-cg.opus"
  r_wall=$(best_wall "$bin/ravelin" --quiet --rate 16000 "$full" out.wav)
  f_wall=$(best_wall "$bin/floor_decoder" "$full" out.raw)
  r_ins=$(instructions "$bin/ravelin" --quiet --rate 16000 "$excerpt" out.wav)
  f_ins=$(instructions "$bin/floor_decoder" "$excerpt" out.raw)
  echo "| $full | $r_wall | $f_wall | $(ratio "$r_wall" "$f_wall") | ${r_ins//,/} | ${f_ins//,/} | $(ratio "${r_ins//,/}" "${f_ins//,/}") |"
done

echo
echo "| input | ravelin peak RSS KiB | floor peak RSS KiB |"
echo "|---|---|---|"
for input in speech10.opus speech60.opus music10.opus; do
  echo "| $input | $(peak_kib "$bin/ravelin" --quiet --rate 16000 "$input" out.wav) | $(peak_kib "$bin/floor_decoder" "$input" out.raw) |"
done

if [ -x "$bin/batch_convert" ]; then
  mkdir -p notes
  for ((n = 0; n < notes; n++)); do
    seconds=$((5 + (n * 7919) % 26))
    bitrate=$((16000 + (n % 3) * 4000))
    make_input "notes/note$n.opus" --channels 1 --seconds "$seconds" --bitrate "$bitrate" --signal speech --seed "$((100 + n))"
  done
  files=(notes/note*.opus)
  rm -f notes/*.wav
  start=$(date +%s.%N)
  "$bin/batch_convert" "${files[@]}" 2>/dev/null
  worker_rate=$(awk "BEGIN{printf \"%.1f\", ${#files[@]} / ($(date +%s.%N) - $start)}")
  rm -f notes/*.wav
  start=$(date +%s.%N)
  for f in "${files[@]}"; do "$bin/ravelin" --rate 16000 "$f" "${f%.opus}.wav" 2>/dev/null; done
  process_rate=$(awk "BEGIN{printf \"%.1f\", ${#files[@]} / ($(date +%s.%N) - $start)}")
  rm -f notes/*.raw
  start=$(date +%s.%N)
  for f in "${files[@]}"; do "$bin/floor_decoder" "$f" "${f%.opus}.raw"; done
  floor_rate=$(awk "BEGIN{printf \"%.1f\", ${#files[@]} / ($(date +%s.%N) - $start)}")
  rm -f notes/*.raw
  ffmpeg_rate="(ffmpeg not installed)"
  if command -v ffmpeg >/dev/null; then
    rm -f notes/*.wav
    start=$(date +%s.%N)
    for f in "${files[@]}"; do ffmpeg -nostdin -v error -y -i "$f" -ar 16000 "${f%.opus}.wav"; done
    ffmpeg_rate=$(awk "BEGIN{printf \"%.1f\", ${#files[@]} / ($(date +%s.%N) - $start)}")
  fi
  echo
  echo "| batch of ${#files[@]} voice notes | files per second |"
  echo "|---|---|"
  echo "| conversion worker, one process | $worker_rate |"
  echo "| one ravelin process per file | $process_rate |"
  echo "| library floor, one process per file | $floor_rate |"
  echo "| ffmpeg per file | $ffmpeg_rate |"
  if [[ "$ffmpeg_rate" =~ ^[0-9.]+$ ]]; then
    echo "| worker / ffmpeg | $(ratio "$worker_rate" "$ffmpeg_rate") |"
    echo "| library floor / ffmpeg | $(ratio "$floor_rate" "$ffmpeg_rate") |"
  fi
fi
