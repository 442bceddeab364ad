#!/bin/bash
# veltrane.exe in German, with its batch on the taskbar button, under Wine on a virtual X server:
# started with LANG=de_DE.UTF-8, it shows the German dialog, status line, last word, details and
# About box; the taskbar button's progress is set while the batch runs (in the error state once
# a damaged file has failed) and cleared at the end, and across a batch of three files it rises
# once, never back, as the window's log of its taskbar calls
# (VELTRANE_TASKBAR_LOG) shows. A batch whose only file converted with damage titles its details
# for that. With SHOT_PREFIX, a picture of the window's last word goes to
# SHOT_PREFIX-de.png.
#
#   window_desktop.sh VELTRANE_EXE WINDOW_PROBE_EXE LINUX_BIN_DIR PREFIX [SHOT_PREFIX]
set -euo pipefail
. "$(dirname "$0")/wine_gui.sh"
under_xvfb 1600x1000x24 "$@"
veltrane="$(realpath "$1")" probe="$(realpath "$2")" bin="$(realpath "$3")" prefix="$4"
shots="${5:+$(realpath -m "$5")}"

gui_test_begin
on_fail() {
  probe state 2>/dev/null || true
  echo "--- taskbar calls:"
  cat "$work/taskbar.log" 2>/dev/null || true
  echo "--- veltrane's output:"
  cat "$work/veltrane.out" 2>/dev/null || true
}

wine_gui_setup "$prefix"
in="$work/in"
mkdir -p "$in"
head -c 3000 /dev/zero | tr '\0' 'x' >"$in/damaged.opus"
# Opus of a later version: its reason is one of the worker's own sentences, read in German.
"$bin/make_opus_fixture" "$in/neu.opus" --header-version 16 >/dev/null
# Long enough for several ticks of the bar after the damaged file failed.
"$bin/make_opus_fixture" "$in/Besprechung.opus" --channels 1 --seconds 120 --signal speech \
  --complexity 0 >/dev/null
log="$(windows_path "$work/taskbar.log")"

cd "$in"
LANG=de_DE.UTF-8 LC_ALL=de_DE.UTF-8 VELTRANE_TASKBAR_LOG="$log" \
  "$wine" "$veltrane" damaged.opus neu.opus Besprechung.opus >"$work/veltrane.out" 2>&1 &
veltrane_pid=$!
pids+=("$veltrane_pid")

probe wait 120 "status=Besprechung.opus (3 von 3)" ||
  fail "the German place in the batch was not shown"
probe wait 240 "status=2 von 3 Dateien konnten nicht umgewandelt werden." "cancel=hidden" \
  "details=visible" || fail "no German last word"

# The taskbar calls, in order: the button's bar while the batch ran, in the error state after the
# damaged file, then cleared.
calls="$(tr -d '\r' <"$work/taskbar.log")"
grep -qx 'CreateTaskbarList -> 0x00000000' <<<"$calls" || fail "no taskbar list"
grep -qx 'SetProgressState ERROR -> 0x00000000' <<<"$calls" || fail "no error state"
grep -qE '^SetProgressValue [0-9]+ [0-9]+ -> 0x00000000$' <<<"$calls" || fail "no progress value"
[ "$(tail -n 1 <<<"$calls")" = 'SetProgressState NOPROGRESS -> 0x00000000' ] ||
  fail "the progress was not cleared at the end"
# Past the error state the values climb, and the last one set is no more than the whole.
values="$(sed -n '/SetProgressState ERROR/,$p' <<<"$calls" | sed -n 's/^SetProgressValue \([0-9]*\) \([0-9]*\) .*/\1 \2/p')"
[ "$(wc -l <<<"$values")" -ge 2 ] || fail "fewer than two progress values: $values"
sort -n -c <<<"$(cut -d' ' -f1 <<<"$values")" || fail "the values went back: $values"

if [ -n "$shots" ]; then
  target="$(veltrane_x_window)"
  eval "$(xdotool getwindowgeometry --shell "$target")"
  import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$shots-de.png"
fi

probe command details
probe details 60 "Nicht umgewandelte Dateien" >"$work/details" || fail "no details box"
[ "$(head -n 1 "$work/details" | tr -d '\r')" = \
  "summary:2 von 3 Dateien konnten nicht umgewandelt werden." ] ||
  fail "details: $(cat "$work/details")"
grep -qF "In einer neueren Version des Opus-Formats erstellt" "$work/details" ||
  fail "details, no German reason: $(cat "$work/details")"
probe wait 30 "window=visible" || fail "the window did not come back from the details"
probe command about
probe about 60 "Info über Veltrane" >"$work/about" || fail "no German About box"
grep -qx "Button:OK" <<<"$(tr -d '\r' <"$work/about")" || fail "About box: $(cat "$work/about")"

probe command esc
probe gone 60 || fail "Esc did not end the window"

# A batch of three files: the button shows the whole batch, rising once from the first file's
# share to the last file's, never back (the window's own bar starts again with each file).
for name in eins zwei drei; do
  "$bin/make_opus_fixture" "$in/$name.opus" --channels 1 --seconds 240 --complexity 0 >/dev/null
done
log3="$(windows_path "$work/taskbar3.log")"
LANG=de_DE.UTF-8 LC_ALL=de_DE.UTF-8 VELTRANE_TASKBAR_LOG="$log3" \
  "$wine" "$veltrane" eins.opus zwei.opus drei.opus >"$work/veltrane3.out" 2>&1 &
pids+=($!)
probe wait 240 "status=Umwandlung abgeschlossen." || fail "the batch of three did not end"
# The shown share of each value, in thousandths.
shares="$(tr -d '\r' <"$work/taskbar3.log" |
  sed -n 's/^SetProgressValue \([0-9]*\) \([0-9]*\) .*/\1 \2/p' | awk '{ print int($1 * 1000 / $2) }')"
[ "$(tr -d '\r' <"$work/taskbar3.log" | tail -n 1)" = 'SetProgressState NOPROGRESS -> 0x00000000' ] ||
  fail "the batch of three's progress was not cleared: $(cat "$work/taskbar3.log")"
sort -n -c <<<"$shares" || fail "the batch's progress went back: $(tr '\n' ' ' <<<"$shares")"
[ "$(head -n 1 <<<"$shares")" -lt 333 ] || fail "began past the first file: $(tr '\n' ' ' <<<"$shares")"
[ "$(tail -n 1 <<<"$shares")" -gt 667 ] || fail "never reached the last file: $(tr '\n' ' ' <<<"$shares")"
[ "$(sort -u <<<"$shares" | wc -l)" -ge 4 ] || fail "too few steps to tell: $(tr '\n' ' ' <<<"$shares")"
probe command esc
probe gone 60 || fail "Esc did not end the window of the batch of three"

# A batch whose one file converted with damage: its Details do not say "not converted".
"$bin/make_opus_fixture" "$in/Loch.opus" --seconds 3 --damage hole >/dev/null
LANG=de_DE.UTF-8 LC_ALL=de_DE.UTF-8 "$wine" "$veltrane" Loch.opus >"$work/veltrane2.out" 2>&1 &
pids+=($!)
probe wait 120 "status=Umgewandelt, aber die Datei war beschädigt." "details=visible" ||
  fail "no German last word for the damaged file"
probe command details
probe details 60 "Mit Schäden umgewandelte Dateien" >"$work/details2" ||
  fail "no details box titled for damage"
probe command esc
probe gone 60 || fail "Esc did not end the second window"
echo "PASS"
