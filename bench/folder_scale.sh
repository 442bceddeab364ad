#!/bin/bash
# The window on folders of 1,000 and 200,000 small notes, against a shell loop of `ravelin` over
# the same notes, in one run. Prints a table: the worker's time per file against the loop's
# (wall and processor), how the worker's time per file holds from 1,000 to 200,000 files, and the
# longest pause of the window's event loop while each folder is walked (beside the pause that the
# same walk on the window's own thread would make).
#
#   bench/folder_scale.sh [work-folder]        (after scripts/build.sh)
#
# The notes are hard links of a few 100 ms voice notes (a file system keeps at most some 65,000
# links to one file). The loop of ravelin runs over the first LOOP_FILES notes (default 1,000):
# every note is the same, so its time per file stands for any count. Needs about 1 GB of disk for
# the 200,000 WAV files, which are deleted at the end. Environment: SIZES (default "1000 200000").
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bin="$root/build/bin"
work="${1:-$root/build/bench-scale}"
sizes="${SIZES:-1000 200000}"
loop_files="${LOOP_FILES:-1000}"
links_per_note=50000

mkdir -p "$work"
cd "$work"
for n in 0 1 2 3; do
  [ -f "note-$n.opus" ] || "$bin/make_opus_fixture" "note-$n.opus" --channels 1 --frames 4800 \
    --bitrate 24000 --signal speech --seed "$n" >/dev/null
done

# A folder of $1 notes, made once and kept between runs.
make_folder() {
  local count="$1" folder="$work/notes-$1" i
  if [ "$(find "$folder" -maxdepth 1 -name '*.opus' 2>/dev/null | wc -l)" -ne "$count" ]; then
    rm -rf "$folder"
    mkdir -p "$folder"
    # One process for all the links: a program started per link would take longer than the bench.
    python3 -c 'import os, sys
count, per_note, folder = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
for i in range(count):
    os.link("note-%d.opus" % (i // per_note), "%s/note-%06d.opus" % (folder, i))' \
      "$count" "$links_per_note" "$folder"
  fi
  echo "$folder"
}
clean() { find "$1" -maxdepth 1 -name '*.wav' -delete; }
value() { sed -n "s/^$1 //p" "$2"; }

# The loop of ravelin, as a user without the window would run it.
folder="$(make_folder "$loop_files")"
clean "$folder"
mapfile -t loop < <(find "$folder" -maxdepth 1 -name '*.opus' | sort | head -n "$loop_files")
start=$(date +%s.%N)
/usr/bin/time -f "%U %S" -o loop-cpu.txt bash -c '
  for f in "$@"; do "$0" --quiet --rate 16000 "$f" "${f%.opus}.wav" || exit 1; done' \
  "$bin/ravelin" "${loop[@]}"
end=$(date +%s.%N)
loop_wall_ms=$(awk -v s="$start" -v e="$end" -v n="${#loop[@]}" 'BEGIN{printf "%.3f", (e-s)*1000/n}')
loop_cpu_ms=$(awk -v n="${#loop[@]}" '{printf "%.3f", ($1+$2)*1000/n}' loop-cpu.txt)
clean "$folder"

echo "| files | walk s | longest pause ms (walk on the window's thread: ms) | worker ms per file (wall) | ravelin loop ms per file (wall) | wall ratio | worker CPU ms per file | loop CPU ms per file | CPU ratio |"
echo "|---|---|---|---|---|---|---|---|---|"
first_per_file=""
for size in $sizes; do
  folder="$(make_folder "$size")"
  clean "$folder"
  QT_QPA_PLATFORM=offscreen "$bin/folder_scale" "$folder" >"scale-$size.txt" 2>/dev/null
  clean "$folder"
  files=$(value files "scale-$size.txt")
  [ "$files" -eq "$size" ] || { echo "the walk found $files of $size" >&2; exit 1; }
  per_file=$(awk -v s="$(value convert_s "scale-$size.txt")" -v n="$size" 'BEGIN{printf "%.3f", s*1000/n}')
  cpu_per_file=$(awk -v s="$(value cpu_s "scale-$size.txt")" -v n="$size" 'BEGIN{printf "%.3f", s*1000/n}')
  [ -z "$first_per_file" ] && first_per_file="$per_file"
  printf '| %s | %.2f | %s (%s) | %s | %s | %.3f | %s | %s | %.3f |\n' "$size" \
    "$(awk -v m="$(value walk_ms "scale-$size.txt")" 'BEGIN{print m/1000}')" \
    "$(value longest_pause_ms "scale-$size.txt")" "$(value inline_walk_ms "scale-$size.txt")" \
    "$per_file" "$loop_wall_ms" "$(awk -v a="$per_file" -v b="$loop_wall_ms" 'BEGIN{print a/b}')" \
    "$cpu_per_file" "$loop_cpu_ms" "$(awk -v a="$cpu_per_file" -v b="$loop_cpu_ms" 'BEGIN{print a/b}')"
  last_per_file="$per_file"
done
awk -v a="$last_per_file" -v b="$first_per_file" \
  'BEGIN{printf "worker time per file, largest folder / smallest: %.3f\n", a/b}'
