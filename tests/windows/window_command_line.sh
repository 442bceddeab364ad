#!/bin/bash
# veltrane.exe started with files and a folder on its command line, as Open With starts it, under
# Wine on a virtual X server: it converts them all at once, a file's place in the batch shows on
# the status line, the folder's notes beneath it are found (non-ASCII names among them), a
# damaged file is counted in the last word and named, with why and the engine's own message, in
# the details box; the WAVs that converted are whole, the text file is passed over, and the window
# prints no progress line.
#
#   window_command_line.sh VELTRANE_EXE WINDOW_PROBE_EXE LINUX_BIN_DIR PREFIX [SHOT_PREFIX [DPI]]
#
# LINUX_BIN_DIR holds make_opus_fixture of a Linux build. With SHOT_PREFIX, pictures go to
# SHOT_PREFIX-failures.png (the window's last word) and SHOT_PREFIX-details.png (the details
# box), taken at DPI (default 96) dots per inch.
set -euo pipefail
. "$(dirname "$0")/wine_gui.sh"
under_xvfb 1600x1000x24 "$@"
veltrane="$(realpath "$1")" probe="$(realpath "$2")" bin="$(realpath "$3")" prefix="$4"
shots="${5:+$(realpath -m "$5")}" dpi="${6:-96}"

gui_test_begin
on_fail() {
  probe state 2>/dev/null || true
  echo "--- veltrane's output:"
  cat "$work/veltrane.out" 2>/dev/null || true
  find "$work/in" | sort
}

wine_gui_setup "$prefix" "$dpi"
if [ -n "$shots" ]; then
  # There is no window manager: for the pictures Wine draws the title bar and frame itself.
  "$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
fi

in="$work/in"
mkdir -p "$in/Sprachnotizen Grüße/older"
fixture() {  # FILE SECONDS
  "$bin/make_opus_fixture" "$in/$1" --channels 1 --seconds "$2" --signal speech \
    --complexity 0 >/dev/null
}
# The first long enough for its place in the batch to be seen while it converts.
fixture "first.opus" 120
fixture "Köln.opus" 1
fixture "Sprachnotizen Grüße/a.opus" 1
fixture "Sprachnotizen Grüße/older/b Köln.opus" 2
# Last in the folder's name order (UTF-8 bytes): the bar ends on its three seconds.
fixture "Sprachnotizen Grüße/会議.opus" 3
head -c 3000 /dev/zero | tr '\0' 'x' >"$in/Sprachnotizen Grüße/damaged.opus"
echo "not audio" >"$in/Sprachnotizen Grüße/readme.txt"

# Relative names, non-ASCII ones among them: the file and the folder are found from the current
# folder, as Windows' file system library reads them.
cd "$in"
"$wine" "$veltrane" first.opus "Köln.opus" "Sprachnotizen Grüße" \
  >"$work/veltrane.out" 2>&1 &
veltrane_pid=$!
pids+=("$veltrane_pid")

probe wait 120 "status=first.opus (1 of 6)" "cancel=visible" ||
  fail "the first file's place in the batch was not shown"
probe wait 180 "status=1 of 6 files could not be converted." "cancel=hidden" "details=visible" \
  "range=0..3" "position=3" "window=visible" || fail "no last word naming the failure"

# 16 kHz mono 16-bit: 32000 bytes of samples a second.
for row in "first:120" "Köln:1" "Sprachnotizen Grüße/a:1" "Sprachnotizen Grüße/older/b Köln:2" \
  "Sprachnotizen Grüße/会議:3"; do
  name="${row%:*}" seconds="${row##*:}"
  wav="$in/$name.wav"
  [ -s "$wav" ] || fail "$name.wav missing"
  wav_sizes_true "$wav" || fail "$name.wav: the header's sizes are not the file's"
  [ "$(stat -c %s "$wav")" -eq $((seconds * 32000 + 44)) ] ||
    fail "$name.wav: $(stat -c %s "$wav") bytes for $seconds s"
done
[ "$(find "$in" -name '*.wav' | wc -l)" -eq 5 ] || fail "WAVs: $(find "$in" -name '*.wav')"
[ -z "$(find "$in" -name '*.part')" ] || fail "temporaries left: $(find "$in" -name '*.part')"

target="$(veltrane_x_window)"
[ -n "$target" ] || fail "no X window of veltrane.exe"
shoot() {  # X window, file
  local X Y WIDTH HEIGHT SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$1")"
  import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$2"
}
if [ -n "$shots" ]; then
  shoot "$target" "$shots-failures.png"
  probe command details
  wait_for 30 xdotool search --onlyvisible --name '^Files Not Converted$' ||
    fail "no details box for the picture"
  shoot "$(xdotool search --onlyvisible --name '^Files Not Converted$' | head -n 1)" \
    "$shots-details.png"
else
  probe command details
fi

# The details name the damaged file, with what the engine said about it; nothing else failed.
probe details 60 >"$work/details" || fail "no details box"
sed "s/^/  /" "$work/details"
damaged="$(windows_path "$in/Sprachnotizen Grüße/damaged.opus")"
[ "$(head -n 1 "$work/details")" = "summary:1 of 6 files could not be converted." ] ||
  fail "details: $(cat "$work/details")"
[ "$(sed -n 2p "$work/details")" = "$damaged" ] || fail "details: $(cat "$work/details")"
# Why, in a user's words, before the engine's own.
[ "$(sed -n 3p "$work/details")" = "    Not an Ogg Opus stream." ] ||
  fail "no reason in the details: $(cat "$work/details")"
sed -n '3,$p' "$work/details" | grep -qxF "    Failed to open '$damaged'." ||
  fail "the engine's message is not in the details: $(cat "$work/details")"
[ "$(grep -c '^[^ ]' "$work/details")" -eq 2 ] || fail "details: $(cat "$work/details")"

# The run's messages still reach standard error; its progress does not.
grep -qF "Failed to open '$damaged'." "$work/veltrane.out" ||
  fail "the engine's message did not reach standard error"
if grep -q $'\r\\[' "$work/veltrane.out" || grep -q "Decoding complete" "$work/veltrane.out"; then
  fail "progress lines on standard error"
fi

# The window grows, but not below its template's size: OK, Details and the status line stay.
probe wait 30 "window=visible" || fail "the window did not come back from the details"
least="$(probe state | tr -d '\r' | sed -n 's/^size=//p')"
[ "$(probe resize 200 100 | tr -d '\r')" = "size=$least" ] || fail "the window shrank from $least"
width="${least%x*}" height="${least#*x}"
[ "$(probe resize $((width + 100)) $((height + 40)) | tr -d '\r')" = \
  "size=$((width + 100))x$((height + 40))" ] || fail "the window did not grow from $least"

# Esc is Cancel: the window ends.
probe command esc
probe gone 60 || fail "Esc did not end the window"
wait "$veltrane_pid" || fail "veltrane ended with status $?"
echo "PASS"
