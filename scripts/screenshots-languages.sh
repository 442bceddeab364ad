#!/bin/bash
# Screenshots of the window and its failures' details in German and Japanese, at 100 % and
# 200 % scale (QT_SCALE_FACTOR=2), under a virtual X server: a batch with a damaged file, so the
# last word, the Details button and the details show; then a long last word (an Opus recording
# named .wav, passed over), fitted to the status line. Writes build/screenshots/LANG-scaleN-*.png.
# Build first (scripts/build.sh).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bin="$root/build/bin"
out="$root/build/screenshots"

if [ "${1:-}" != --inside ]; then
  mkdir -p "$out"
  for locale in de_DE ja_JP; do
    for scale in 1 2; do
      LANG="$locale.UTF-8" QT_SCALE_FACTOR=$scale QT_QPA_PLATFORM= dbus-run-session -- \
        "$root/tests/support/with_xvfb.sh" 1920x1080x24 "$0" --inside "$out/$locale-scale$scale"
    done
  done
  ls -1 "$out"/*_*-scale*
  exit 0
fi
prefix="$2"
work="$(mktemp -d)"
trap 'kill "${veltrane_pid:-}" 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$work" || true' EXIT
. "$root/tests/support/wait_for.sh"
shoot() {
  eval "$(xdotool getwindowgeometry --shell "$1")"
  import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$2"
}
windows_of() { xdotool search --all --onlyvisible --pid "$veltrane_pid" 2>/dev/null; }
batch_ended() { grep -qx "timer=stopped" "$work/state" && ! grep -qx "status=" "$work/state"; }
two_windows() { [ "$(windows_of | wc -l)" -ge 2 ]; }

mkdir -p "$work/in"
"$bin/make_opus_fixture" "$work/in/Besprechung.opus" --channels 1 --seconds 3 --complexity 0
"$bin/make_opus_fixture" "$work/in/会議.opus" --channels 1 --seconds 2 --complexity 0
head -c 3000 /dev/zero | tr '\0' 'x' >"$work/in/damaged.opus"
XDG_DATA_HOME="$work/data" VELTRANE_WINDOW_STATE="$work/state" "$bin/veltrane" "$work/in" \
  2>"$work/veltrane.err" &
veltrane_pid=$!
wait_for 30 test -s "$work/state"
wait_for 60 batch_ended
main="$(windows_of | head -n 1)"
sleep 0.5
shoot "$main" "$prefix-window.png"
for _ in 1 2 3 4 5; do
  xdotool windowfocus --sync "$main"
  xdotool key alt+d
  wait_for 3 two_windows && break
done
details="$(windows_of | grep -vx "$main" | head -n 1)"
sleep 0.5
shoot "$details" "$prefix-details.png"

# A long last word: the window's own, not the batch's file names.
kill "$veltrane_pid" 2>/dev/null || true
wait "$veltrane_pid" 2>/dev/null || true
mkdir -p "$work/long"
cp "$work/in/Besprechung.opus" "$work/long/Aufnahme.wav"
XDG_DATA_HOME="$work/data" VELTRANE_WINDOW_STATE="$work/state2" "$bin/veltrane" \
  "$work/long/Aufnahme.wav" 2>>"$work/veltrane.err" &
veltrane_pid=$!
wait_for 30 test -s "$work/state2"
wait_for 60 sh -c "grep -qx 'timer=stopped' '$work/state2' && ! grep -qx 'status=' '$work/state2'"
sleep 0.5
shoot "$(windows_of | head -n 1)" "$prefix-long-last-word.png"
