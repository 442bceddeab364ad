#!/bin/bash
# End to end under Wine on a virtual X server: a Linux program drags real files onto
# veltrane.exe's window with real X drag and drop (driven by xdotool); Wine delivers them as
# WM_DROPFILES. Checks the files written beside the dropped ones (byte for byte the Linux
# engine's), what the window shows, the system menu and the About box, then Cancel during a
# long conversion: the cut file still has true sizes.
#
#   window_drop.sh VELTRANE_EXE WINDOW_PROBE_EXE LINUX_BIN_DIR PREFIX [SHOT_PREFIX [DPI]]
#
# LINUX_BIN_DIR holds batch_convert, drag_source and make_opus_fixture of a Linux build. With
# SHOT_PREFIX, pictures of the window go to SHOT_PREFIX-converting.png and -complete.png, taken
# at DPI (default 96) dots per inch.
set -euo pipefail
. "$(dirname "$0")/wine_gui.sh"
under_xvfb 1600x1000x24 "$@"
veltrane="$(realpath "$1")" probe="$(realpath "$2")" bin="$(realpath "$3")" prefix="$4"
shots="${5:+$(realpath -m "$5")}" dpi="${6:-96}"

gui_test_begin
on_fail() {
  probe state 2>/dev/null || true
  ls -la "$work"/* || true
}

wine_gui_setup "$prefix" "$dpi"
if [ -n "$shots" ]; then
  # There is no window manager: for the pictures Wine draws the title bar and frame itself.
  "$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
fi

drop_dir="$work/drop"
mkdir -p "$drop_dir"
"$bin/make_opus_fixture" "$drop_dir/first.opus" --channels 2 --seconds 3 --signal music >/dev/null
"$bin/make_opus_fixture" "$drop_dir/Grüße aus Köln.opus" --channels 1 --seconds 2 \
  --signal speech >/dev/null
"$bin/make_opus_fixture" "$drop_dir/日本語の会議.OPUS" --channels 6 --seconds 1 --signal music \
  >/dev/null
echo "not audio" >"$drop_dir/notes.txt"
# Dropped last of the first batch: the bar ends on its two seconds.
"$bin/make_opus_fixture" "$drop_dir/last.opus" --channels 1 --seconds 2 --signal sine >/dev/null
files=("$drop_dir/first.opus" "$drop_dir/Grüße aus Köln.opus" "$drop_dir/notes.txt"
  "$drop_dir/日本語の会議.OPUS" "$drop_dir/last.opus")
# For Cancel: more audio than the engine converts in the time the test needs to look.
long_dir="$work/long"
mkdir -p "$long_dir"
"$bin/make_opus_fixture" "$long_dir/Team meeting 01.opus" --channels 1 --seconds 600 \
  --signal speech --complexity 0 >/dev/null
long_files=("$long_dir/Team meeting 01.opus")
for part in $(seq -w 2 40); do
  cp "$long_dir/Team meeting 01.opus" "$long_dir/Team meeting $part.opus"
  long_files+=("$long_dir/Team meeting $part.opus")
done

cd "$work"
"$wine" "$veltrane" >"$work/veltrane.out" 2>&1 &
veltrane_pid=$!
pids+=("$veltrane_pid")
probe wait 120 "window=visible" "cancel=visible" "status=" "range=0..100" "position=0" ||
  fail "the window did not appear as it starts"

target="$(veltrane_x_window)"
[ -n "$target" ] || fail "no X window of veltrane.exe"

drag() { drag_onto "$target" "$1" || fail "no drag source window"; }

"$bin/drag_source" 20 700 "${files[@]}" >"$work/drag.out" 2>/dev/null &
pids+=($!)
drag $!
wait_for 30 grep -q . "$work/drag.out" || fail "the drag did not end"
[ "$(cat "$work/drag.out")" = "dropped" ] || fail "the drop was refused: $(cat "$work/drag.out")"

# The text file was named by the drop: the last word counts it among the files not converted.
probe wait 180 "status=1 of ${#files[@]} files could not be converted." "cancel=hidden" "range=0..2" "position=2" \
  "window=visible" || fail "no completion on the last file's two seconds"

# Beside each Opus file its WAV, the same bytes as the Linux front end writes from the same
# files in the same order (the dither's noise runs on from one file to the next); nothing for the
# text.
linux_dir="$work/linux"
mkdir -p "$linux_dir"
linux_files=()
for file in "${files[@]}"; do
  cp "$file" "$linux_dir/"
  linux_files+=("$linux_dir/$(basename "$file")")
done
"$bin/batch_convert" "${linux_files[@]}" >/dev/null 2>&1 || fail "the Linux conversion failed"
for name in "first" "Grüße aus Köln" "日本語の会議" "last"; do
  cmp -s "$linux_dir/$name.wav" "$drop_dir/$name.wav" || fail "$name.wav differs from Linux's"
done
actual="$(cd "$drop_dir" && ls -1 | LC_ALL=C sort | tr '\n' '|')"
expected="$(printf '%s\n' first.opus first.wav "Grüße aus Köln.opus" "Grüße aus Köln.wav" \
  last.opus last.wav notes.txt "日本語の会議.OPUS" "日本語の会議.wav" | LC_ALL=C sort | tr '\n' '|')"
[ "$actual" = "$expected" ] || fail "files after the drop: $actual"

shoot() {  # veltrane's window, to $1
  eval "$(xdotool getwindowgeometry --shell "$target")"
  import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$1"
}
[ -n "$shots" ] && shoot "$shots-complete.png"

# The About box from the system menu; the main window is disabled while it is open.
probe command about
probe about 60 >"$work/about" || fail "no About box"
grep -qxF "caption:About Veltrane" "$work/about" || fail "About: $(cat "$work/about")"
grep -qxF "main window enabled:no" "$work/about" || fail "About: $(cat "$work/about")"
# The version that --version prints (the Linux build of the same tree says the same).
version=$("$bin/ravelin" --version | awk 'NR == 1 { print $2 }')
grep -qxF "Static:Veltrane, Version $version" "$work/about" || fail "About: $(cat "$work/about")"
grep -qxF "Button:OK" "$work/about" || fail "About: $(cat "$work/about")"

# Many long files, then Cancel while one converts: the program ends, the file it was writing is
# finished with its true sizes, and the files behind it stay unconverted.
"$bin/drag_source" 20 700 "${long_files[@]}" >"$work/drag2.out" 2>/dev/null &
pids+=($!)
drag $!
probe wait 120 "cancel=visible" "range=0..600" || fail "the long files did not start"
# The status line shows the file's name, as dropped, and its place in the batch.
status="$(probe state | tr -d '\r' | sed -n 's/^status=//p')"
[[ "$status" =~ ^Team\ meeting\ ([0-9]{2})\.opus\ \(([0-9]+)\ of\ 40\)$ ]] &&
  [ "$((10#${BASH_REMATCH[1]}))" = "${BASH_REMATCH[2]}" ] || fail "status line: $status"
if [ -n "$shots" ]; then
  probe wait 60 "status=Team meeting 01.opus (1 of 40)" || true
  shoot "$shots-converting.png"
fi
probe command cancel
probe gone 60 || fail "Cancel did not end the window"
wait "$veltrane_pid" || fail "veltrane ended with status $?"
wavs=("$long_dir"/*.wav)
[ -e "${wavs[0]}" ] || fail "Cancel came before any file was written"
[ "${#wavs[@]}" -lt "${#long_files[@]}" ] || fail "Cancel did not stop the conversions"
# 600 s at 16 kHz, 16-bit mono: 19200000 bytes of samples when complete.
partial=0
for wav in "${wavs[@]}"; do
  wav_sizes_true "$wav" || fail "$(basename "$wav"): the header's sizes are not the file's"
  [ "$(stat -c %s "$wav")" -eq $((19200000 + 44)) ] || partial=$((partial + 1))
done
[ "$partial" -le 1 ] || fail "$partial files were cut short"
echo "PASS"
