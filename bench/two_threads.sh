#!/bin/bash
# One recording on two threads: ravelin against ffmpeg, against the one-thread loop, and pinned
# to one processor, paired in one run; and its peak memory.
#   bench/two_threads.sh [work-folder]        (after scripts/build.sh; needs ffmpeg and taskset)
# Environment: ROUNDS (turns each contender takes, the median kept; default 5).
# The contenders take turns, round after round, so a change in the machine's load falls on all
# of them alike; each ratio compares the medians of one run. Two one-thread runs started at once
# show how much of a second processor the machine had to give: their wall time over one run's
# is 1.0 with two free processors and 2.0 with one.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bin="$root/build/bin"
work="${1:-$root/build/bench-work}"
rounds="${ROUNDS:-5}"
mkdir -p "$work"
cd "$work"

make_input() {  # name, then make_opus_fixture options
  local name="$1"; shift
  [ -f "$name" ] || "$bin/make_opus_fixture" "$name" "$@" >/dev/null
}
make_input music10.opus --channels 2 --seconds 600 --bitrate 96000 --signal music --seed 7
make_input speech10.opus --channels 1 --seconds 600 --bitrate 24000 --signal speech --seed 8
make_input speech60.opus --channels 1 --seconds 3600 --bitrate 24000 --signal speech --seed 9

wall() {  # command...: elapsed seconds of one run
  /usr/bin/time -f %e -o time.txt "$@" >/dev/null 2>&1
  tail -1 time.txt
}
median() { printf '%s\n' "$@" | sort -g | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
ratio() { awk "BEGIN{printf \"%.3f\", $1 / $2}"; }
peak_kib() {  # command...: peak resident memory in KiB
  /usr/bin/time -f %M -o time.txt "$@" >/dev/null 2>&1
  tail -1 time.txt
}

# The contenders, each a command to which the input and the output are added.
two=("$bin/ravelin" --quiet --rate 16000)
one=(env VELTRANE_TEST_DECODE_THREADS=1 "$bin/hooked/ravelin_hooked" --quiet --rate 16000)
pinned=(taskset -c 0 "${two[@]}")
one_pinned=(taskset -c 0 "${one[@]}")

one_pair="$(printf '%q ' "${one[@]}")"

echo "| input | two threads s | ffmpeg s | two / ffmpeg | one thread s | one / two | pinned s | one thread pinned s | pinned / one pinned | two one-thread runs at once / one |"
echo "|---|---|---|---|---|---|---|---|---|---|"
for input in music10.opus speech10.opus; do
  t_two=() t_ffmpeg=() t_one=() t_pinned=() t_one_pinned=() t_pair=()
  for ((r = 0; r < rounds; r++)); do
    t_two+=("$(wall "${two[@]}" "$input" out-two.wav)")
    t_ffmpeg+=("$(wall ffmpeg -nostdin -v error -y -i "$input" -ar 16000 -sample_fmt s16 out-ffmpeg.wav)")
    t_one+=("$(wall "${one[@]}" "$input" out-one.wav)")
    t_pinned+=("$(wall "${pinned[@]}" "$input" out-pinned.wav)")
    t_one_pinned+=("$(wall "${one_pinned[@]}" "$input" out-one-pinned.wav)")
    t_pair+=("$(wall bash -c "$one_pair $input out-a.wav & $one_pair $input out-b.wav; wait")")
  done
  # The same bytes whichever way the run went.
  cmp -s out-two.wav out-one.wav && cmp -s out-two.wav out-pinned.wav &&
    cmp -s out-two.wav out-one-pinned.wav || { echo "outputs differ for $input" >&2; exit 1; }
  m_two=$(median "${t_two[@]}") m_ffmpeg=$(median "${t_ffmpeg[@]}") m_one=$(median "${t_one[@]}")
  m_pinned=$(median "${t_pinned[@]}") m_one_pinned=$(median "${t_one_pinned[@]}")
  m_pair=$(median "${t_pair[@]}")
  echo "| $input | $m_two | $m_ffmpeg | $(ratio "$m_two" "$m_ffmpeg") | $m_one | $(ratio "$m_one" "$m_two") | $m_pinned | $m_one_pinned | $(ratio "$m_pinned" "$m_one_pinned") | $(ratio "$m_pair" "$m_one") |"
done

echo
echo "| input | two threads peak RSS KiB | one thread peak RSS KiB |"
echo "|---|---|---|"
for input in speech10.opus speech60.opus music10.opus; do
  echo "| $input | $(peak_kib "${two[@]}" "$input" out-two.wav) | $(peak_kib "${one[@]}" "$input" out-one.wav) |"
done
