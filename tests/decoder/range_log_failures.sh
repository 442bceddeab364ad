#!/bin/bash
# A range log that cannot be written (--save-range on /dev/full, or on a file system that fills up
# part of the way): the conversion and its status are what they would be without the log, and one
# warning, the first time a write fails, says that the log is incomplete.
#
#   range_log_failures.sh BIN_DIR [ROW...]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/../frontend/qt/e2e_common.sh"

bin="$(cd "$1" && pwd)"
shift
e2e_begin
"$bin/make_opus_fixture" "$work/talk.opus" --channels 1 --seconds 120 --complexity 0
"$bin/ravelin" --quiet --rate 16000 --save-range "$work/whole.log" "$work/talk.opus" \
  "$work/whole.wav"

# converted_with_one_warning LOG_NAME: status 0, the whole WAV, one line on standard error.
converted_with_one_warning() {
  [ "$status" = 0 ] || fail "status $status: $(cat "$row/err")"
  cmp -s "$row/out.wav" "$work/whole.wav" || fail "the WAV is not the one made without the log"
  [ "$(cat "$row/err")" = "Warning: Could not write to the range log '$1' (No space left on device); it is incomplete." ] ||
    fail "said: $(cat "$row/err")"
}

row_dev_full() {
  row="$work/dev-full"
  mkdir -p "$row"
  status=0
  "$bin/ravelin" --quiet --rate 16000 --save-range /dev/full "$work/talk.opus" "$row/out.wav" \
    2>"$row/err" || status=$?
  converted_with_one_warning /dev/full
}

# A file system of its own, in a mount namespace of its own, with room for part of the log.
row_full_disk() {
  row="$work/full-disk"
  mkdir -p "$row/small"
  if [ "$(id -u)" != 0 ]; then
    echo "skip full-disk: needs root for a small file system of its own" >&2
    return 0
  fi
  status=0
  unshare -m --propagation private sh -c '
    mount -t tmpfs -o size=32k tmpfs "$1/small" || exit 99
    status=0
    "$2/ravelin" --quiet --rate 16000 --save-range "$1/small/range.log" "$3" "$1/out.wav" \
      2>"$1/err" || status=$?
    cp "$1/small/range.log" "$1/range.log"
    exit "$status"' sh "$row" "$bin" "$work/talk.opus" || status=$?
  [ "$status" != 99 ] || fail "the row's own file system could not be made"
  converted_with_one_warning "$row/small/range.log"
  local size
  size=$(stat -c %s "$row/range.log")
  [ "$size" -gt 0 ] && [ "$size" -lt "$(stat -c %s "$work/whole.log")" ] ||
    fail "the log is $size bytes, of $(stat -c %s "$work/whole.log")"
  cmp -s -n "$size" "$row/range.log" "$work/whole.log" || fail "what was written is not the log's start"
}

rows=("$@")
[ ${#rows[@]} -gt 0 ] || rows=(dev-full full-disk)
for name in "${rows[@]}"; do
  case "$name" in
    dev-full) row_dev_full ;;
    full-disk) row_full_disk ;;
    *) fail "no row named $name" ;;
  esac
  echo "ok $name"
done
echo "PASS"
