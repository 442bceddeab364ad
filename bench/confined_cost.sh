#!/bin/bash
# What decoding in the confined process costs, paired in one run against a build from before it:
# the window's worker over 1,000 short notes (batch_convert, one process for the batch, as after a
# drop), and ravelin on one 30-minute recording.
#   bench/confined_cost.sh BEFORE-BIN [work-folder]
# BEFORE-BIN: the bin folder of a build of the commit before the confinement, with batch_convert,
# ravelin and make_opus_fixture in it (after scripts/build.sh there).
# Environment: ROUNDS (turns each contender takes, the median kept; default 5), NOTES (default
# 1000). The contenders take turns, so a change in the machine's load falls on both alike.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bin="$root/build/bin"
before="$(cd "${1:?the bin folder of a build from before the confinement}" && pwd)"
work="${2:-$root/build/bench-confined}"
rounds="${ROUNDS:-5}"
notes="${NOTES:-1000}"
mkdir -p "$work"
cd "$work"

# Short voice notes, 2 to 9 seconds, kept between runs.
if [ "$(find notes -name '*.opus' 2>/dev/null | wc -l)" -ne "$notes" ]; then
  rm -rf notes
  mkdir notes
  for ((i = 0; i < notes; i++)); do
    "$bin/make_opus_fixture" "notes/$(printf 'note-%04d.opus' "$i")" --channels 1 \
      --seconds $((2 + i % 8)) --bitrate 24000 --signal speech --seed "$i" >/dev/null
  done
fi
[ -f long.opus ] || "$bin/make_opus_fixture" long.opus --channels 1 --seconds 1800 \
  --bitrate 24000 --signal speech --seed 30 >/dev/null
mapfile -t files < <(find "$work/notes" -name '*.opus' | sort)

wall() {  # command...: elapsed seconds of one run
  /usr/bin/time -f %e -o time.txt "$@" >/dev/null 2>&1
  tail -1 time.txt
}
median() { printf '%s\n' "$@" | sort -g | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
ratio() { awk "BEGIN{printf \"%.3f\", $1 / $2}"; }
# The WAVs of one contender, kept aside to compare with the other's.
keep_wavs() { mkdir -p "$1" && find notes -name '*.wav' -exec mv -t "$1" {} +; }

t_batch_before=() t_batch_now=() t_long_before=() t_long_now=()
for ((r = 0; r < rounds; r++)); do
  t_batch_before+=("$(wall "$before/batch_convert" "${files[@]}")")
  rm -rf wavs-before && keep_wavs wavs-before
  t_batch_now+=("$(wall "$bin/batch_convert" "${files[@]}")")
  rm -rf wavs-now && keep_wavs wavs-now
  t_long_before+=("$(wall "$before/ravelin" --quiet --rate 16000 long.opus long-before.wav)")
  t_long_now+=("$(wall "$bin/ravelin" --quiet --rate 16000 long.opus long-now.wav)")
done
# The same bytes either way.
diff -rq wavs-before wavs-now >/dev/null || { echo "the batch's WAVs differ" >&2; exit 1; }
cmp -s long-before.wav long-now.wav || { echo "the long recording's WAVs differ" >&2; exit 1; }

m_bb=$(median "${t_batch_before[@]}") m_bn=$(median "${t_batch_now[@]}")
m_lb=$(median "${t_long_before[@]}") m_ln=$(median "${t_long_now[@]}")
echo "| contender | before s | confined s | confined / before |"
echo "|---|---|---|---|"
echo "| worker, $notes notes of 2-9 s | $m_bb | $m_bn | $(ratio "$m_bn" "$m_bb") |"
echo "| ravelin, one 30-minute recording | $m_lb | $m_ln | $(ratio "$m_ln" "$m_lb") |"
echo "(medians of $rounds rounds, taken in turns)"
