#!/bin/bash
# Every way a ravelin run into a WAV can end, over a folder that also holds the user's other files
# (tests/support/bystanders.sh): each row checks that every file but the target is exactly as it
# was (bytes, mode, owner, access list; no file added), and that the target is what the run's end
# allows: the new complete WAV (finished), a valid shortened one (stopped mid-file), or the older
# file byte for byte (a failed write, a full disk, a size limit, a stop before the first sample,
# a kill).
#
#   ravelin_endings.sh BIN_DIR [ROW...]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/../frontend/qt/e2e_common.sh"
. "$here/../support/bystanders.sh"

# The disk-full row runs in a mount namespace of its own, on a small file system made for it:
# this script again, inside `unshare -m`.
if [ "${1:-}" = --inside-full-disk ]; then
  folder="$2" bin="$5"
  mount -t tmpfs -o size=600k tmpfs "$folder"
  # The older file, small, and the user's files; the rest of the space the conversion cannot fit.
  cp "$3" "$folder/out.wav"
  chmod 0640 "$folder/out.wav"
  plant_bystanders "$folder"
  cp "$folder/out.wav" "$folder/../older.wav"
  snapshot_bystanders "$folder" out.wav >"$folder/../before"
  status=0
  "$bin/ravelin" --quiet --rate 16000 "$4" "$folder/out.wav" 2>"$folder/../err" || status=$?
  echo "$status" >"$folder/../status"
  snapshot_bystanders "$folder" out.wav >"$folder/../after"
  cp "$folder/out.wav" "$folder/../target.wav"
  exit 0
fi

bin="$(cd "$1" && pwd)"
shift
e2e_begin
"$bin/make_opus_fixture" "$work/long.opus" --channels 1 --seconds 600 --complexity 0
"$bin/make_opus_fixture" "$work/short.opus" --channels 1 --seconds 2 --complexity 0
"$bin/ravelin" --quiet --rate 8000 "$work/short.opus" "$work/older.wav"
full_size=$((44 + 600 * 16000 * 2))

# A row's folder: an older out.wav (mode 0640, an access list) among the user's files.
begin_row() {
  row="$work/$1"
  folder="$row/folder"
  mkdir -p "$folder"
  cp "$work/older.wav" "$folder/out.wav"
  chmod 0640 "$folder/out.wav"
  setfacl -m user:4243:r--,group::---,mask::r-- "$folder/out.wav"
  plant_bystanders "$folder"
  before="$(snapshot_bystanders "$folder" out.wav)"
  older_rules="$(getfacl -cp "$folder/out.wav")"
}

bystanders_kept() {
  [ "$(snapshot_bystanders "$folder" out.wav)" = "$before" ] ||
    fail "a file beside the target changed: $(diff <(echo "$before") <(snapshot_bystanders "$folder" out.wav))"
}

target_is_older() {
  cmp -s "$folder/out.wav" "$work/older.wav" || fail "the older file was not kept"
  [ "$(getfacl -cp "$folder/out.wav")" = "$older_rules" ] || fail "the older file's rules changed"
}

target_is_new() {
  wav_sizes_true "$folder/out.wav" || fail "the WAV's sizes are not true"
  ! cmp -s "$folder/out.wav" "$work/older.wav" || fail "the older file is still there"
  [ "$(getfacl -cp "$folder/out.wav")" = "$older_rules" ] || fail "the older file's rules were lost"
}

# ravelin_in_background ARGUMENT...: $ravelin_pid, standard error in $row/err.
ravelin_in_background() {
  "$bin/ravelin" "$@" 2>"$row/err" &
  ravelin_pid=$!
  pids+=("$ravelin_pid")
}

ended_with() {
  local status=0
  wait_for 60 sh -c "! kill -0 $ravelin_pid" || fail "ravelin did not end"
  wait "$ravelin_pid" || status=$?
  [ "$status" = "$1" ] || fail "ravelin ended with $status, not $1: $(cat "$row/err")"
}

# The size of the temporary ravelin writes in the folder (unnamed, or named where the file system
# cannot do without); fails while there is none.
temporary_size() {
  local fd
  for fd in /proc/"$ravelin_pid"/fd/*; do
    case "$(readlink "$fd")" in
      "$folder/#"* | "$folder/.out.wav"*.part) stat -L -c %s "$fd"; return 0 ;;
    esac
  done
  return 1
}
temporary_beyond() { [ "$(temporary_size)" -gt "$1" ]; }

row_finished() {
  begin_row finished
  "$bin/ravelin" --quiet --rate 16000 "$work/short.opus" "$folder/out.wav" || fail "it failed"
  target_is_new
  [ "$(stat -c %s "$folder/out.wav")" = $((44 + 2 * 16000 * 2)) ] || fail "not the whole file"
  [ "$(stat -c %a "$folder/out.wav")" = 640 ] || fail "the mode was not kept"
  bystanders_kept
}

row_size_limit() {
  begin_row size-limit
  local status=0
  prlimit --fsize=100000 "$bin/ravelin" --quiet --rate 16000 "$work/long.opus" \
    "$folder/out.wav" 2>"$row/err" || status=$?
  [ "$status" = 1 ] || fail "status $status"
  [ "$(cat "$row/err")" = "Error writing to the output file.
The file that was already at '$folder/out.wav' was left as it was." ] || fail "said: $(cat "$row/err")"
  target_is_older
  bystanders_kept
}

row_disk_full() {
  row="$work/disk-full"
  folder="$row/folder"
  mkdir -p "$folder"
  if [ "$(id -u)" != 0 ]; then
    echo "skip disk-full: needs root for a small file system of its own" >&2
    return 0
  fi
  unshare -m --propagation private "$0" --inside-full-disk "$folder" "$work/older.wav" \
    "$work/long.opus" "$bin" || fail "the row's own file system could not be made"
  [ "$(cat "$row/status")" = 1 ] || fail "status $(cat "$row/status"): $(cat "$row/err")"
  grep -qx "Error writing to the output file." "$row/err" || fail "said: $(cat "$row/err")"
  tail -n 1 "$row/err" | grep -q "was left as it was" || fail "said: $(cat "$row/err")"
  cmp -s "$row/target.wav" "$row/older.wav" || fail "the older file was not kept"
  cmp -s "$row/before" "$row/after" || fail "a file beside the target changed: $(diff "$row/before" "$row/after")"
}

row_interrupt_before_first_sample() {
  begin_row interrupt-before-first-sample
  # The first two writes of each process held up for eight seconds each by strace: one of the
  # decoding process's is the WAV header (a sanitizer's run-time may write once before it), so
  # there is a moment, long enough for this script to look on a loaded machine, when the output
  # is open with no sample written, and Ctrl-C comes then (-f follows the decoding process). The
  # leak checker cannot run under strace; it has its own runs.
  ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" strace -f -o /dev/null -e trace=write \
    -e inject=write:delay_enter=8000000:when=1..2 \
    "$bin/ravelin" --quiet --rate 16000 "$work/long.opus" "$folder/out.wav" 2>"$row/err" &
  local tracer=$!
  pids+=("$tracer")
  # By name: strace forks short-lived children of its own to probe ptrace before it starts ours.
  ravelin_started() { ravelin_pid="$(pgrep -x -P "$tracer" ravelin)"; }
  wait_for 30 ravelin_started || fail "ravelin did not start"
  wait_for 30 temporary_size || fail "the output was never opened (ravelin '$ravelin_pid'):" \
    "$(ls -l /proc/"$ravelin_pid"/fd 2>&1)" "$(cat "$row/err")"
  [ "$(temporary_size)" = 0 ] || fail "written already: $(temporary_size) bytes"
  kill -INT "$ravelin_pid"
  ravelin_pid=$tracer
  ended_with 130
  target_is_older
  bystanders_kept
}

row_interrupt_mid_file() {
  begin_row interrupt-mid-file
  ravelin_in_background --quiet --rate 16000 "$work/long.opus" "$folder/out.wav"
  wait_for 60 temporary_beyond 1000000 || fail "the conversion never got under way"
  kill -INT "$ravelin_pid"
  ended_with 130
  target_is_new
  [ "$(stat -c %s "$folder/out.wav")" -lt "$full_size" ] || fail "it went on to the end"
  bystanders_kept
}

row_killed_mid_file() {
  begin_row killed-mid-file
  ravelin_in_background --quiet --rate 16000 "$work/long.opus" "$folder/out.wav"
  wait_for 60 temporary_beyond 1000000 || fail "the conversion never got under way"
  kill -KILL "$ravelin_pid"
  ended_with 137
  target_is_older
  bystanders_kept
}

rows=("$@")
[ ${#rows[@]} -gt 0 ] || rows=(finished size-limit disk-full interrupt-before-first-sample
  interrupt-mid-file killed-mid-file)
for name in "${rows[@]}"; do
  case "$name" in
    finished) row_finished ;;
    size-limit) row_size_limit ;;
    disk-full) row_disk_full ;;
    interrupt-before-first-sample) row_interrupt_before_first_sample ;;
    interrupt-mid-file) row_interrupt_mid_file ;;
    killed-mid-file) row_killed_mid_file ;;
    *) fail "no row named $name" ;;
  esac
  echo "ok $name"
done
echo "PASS"
