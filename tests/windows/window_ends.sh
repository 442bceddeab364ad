#!/bin/bash
# Every way the window ends while long files convert (OK, Cancel, Esc, the close box, the end of
# the session, after which the system ends the process at once) stops the conversion and waits
# for the run in progress: the program ends with status 0 (at the session's end the system ends
# it), the files behind stay unconverted, and every WAV left is finished, its header's sizes its
# own, with no temporary beside it (a run cut off by the program's end would leave its temporary
# and no WAV).
#   window_ends.sh VELTRANE_EXE WINDOW_PROBE_EXE LINUX_BIN_DIR PREFIX
# LINUX_BIN_DIR holds make_opus_fixture of a Linux build.
set -euo pipefail
. "$(dirname "$0")/wine_gui.sh"
under_xvfb 1280x1024x24 "$@"
veltrane="$(realpath "$1")" probe="$(realpath "$2")" bin="$(realpath "$3")" prefix="$4"

gui_test_begin
on_fail() {
  probe state 2>/dev/null || true
  ls -laR "$work" || true
}
wine_gui_setup "$prefix"

# More audio than the engine converts while the test looks: the end comes during a run.
"$bin/make_opus_fixture" "$work/long.opus" --channels 1 --seconds 600 --signal speech \
  --complexity 0 >/dev/null
count=20

for end in ok cancel esc close session-end; do
  folder="$work/$end"
  mkdir -p "$folder"
  for part in $(seq -w 1 "$count"); do cp "$work/long.opus" "$folder/long $part.opus"; done
  "$wine" "$veltrane" "$(windows_path "$folder")" >"$work/$end.out" 2>&1 &
  pid=$!
  pids+=("$pid")
  probe wait 120 "cancel=visible" "range=0..600" || fail "$end: the conversion did not start"
  probe command "$end" || fail "$end: could not be sent"
  probe gone 60 || fail "$end: the window did not end"
  status=0
  wait "$pid" || status=$?
  # At the session's end the system, not the program, ends the process, and Wine's forced
  # ending of a process with threads on X at times dies by a signal on the way (seen: 139).
  # What the program owes there is the files below.
  if [ "$end" != session-end ] || [ "$status" -lt 128 ]; then
    [ "$status" -eq 0 ] || fail "$end: veltrane ended with status $status: $(cat "$work/$end.out")"
  fi
  wavs=("$folder"/*.wav)
  [ -e "${wavs[0]}" ] || fail "$end: no WAV: $(ls -A "$folder")"
  [ "${#wavs[@]}" -lt "$count" ] || fail "$end: the conversion was not stopped"
  for wav in "${wavs[@]}"; do
    wav_sizes_true "$wav" || fail "$end: $(basename "$wav"): the header's sizes are not the file's"
  done
  [ "$(ls -A "$folder" | grep -cv '\.opus$')" -eq "${#wavs[@]}" ] ||
    fail "$end: left beside the files: $(ls -A "$folder" | grep -v '\.opus$')"
  echo "$end: ${#wavs[@]} WAVs, each finished"
done
echo "PASS"
