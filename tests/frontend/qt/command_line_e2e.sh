#!/bin/bash
# End to end on a real X server: veltrane started with two files and a folder, as a file manager's
# Open With starts it, converts them all at once; a damaged file is named in the last word and in
# the details, reached from the keyboard (as are About and Cancel); the WAVs that converted are
# whole.
#
#   command_line_e2e.sh BIN_DIR [SHOT_PREFIX]
#
# BIN_DIR holds veltrane and make_opus_fixture. Needs DISPLAY and a session bus. With
# SHOT_PREFIX, pictures go to SHOT_PREFIX-failures.png (the window's last word) and
# SHOT_PREFIX-details.png (the details dialog).
set -euo pipefail
bin="$(cd "$1" && pwd)"
shots="${2:-}"

. "$(dirname "$0")/e2e_common.sh"
e2e_begin

mkdir -p "$work/in/Voice notes/older"
"$bin/make_opus_fixture" "$work/in/-first take.opus" --channels 2 --seconds 2 --complexity 0
"$bin/make_opus_fixture" "$work/in/second.opus" --channels 1 --seconds 1 --complexity 0
"$bin/make_opus_fixture" "$work/in/Voice notes/a.opus" --channels 1 --seconds 1 --complexity 0
"$bin/make_opus_fixture" "$work/in/Voice notes/older/b.opus" --channels 1 --seconds 3 \
  --complexity 0
head -c 3000 /dev/zero | tr '\0' 'x' >"$work/in/Voice notes/damaged.opus"
echo "not audio" >"$work/in/Voice notes/readme.txt"
ln -s .. "$work/in/Voice notes/older/loop"

# A name that begins with "-" needs nothing when it exists; the folder stands for its notes.
(cd "$work/in" && XDG_DATA_HOME="$work/data" VELTRANE_WINDOW_STATE="$work/state" \
  exec "$bin/veltrane" "-first take.opus" "$work/in/second.opus" "Voice notes" \
  2>"$work/veltrane.err") &
veltrane_pid=$!
pids+=("$veltrane_pid")

wait_for 60 state_has "status=1 of 5 files could not be converted." || fail "no last word"
for line in "cancel=hidden" "range=0..3" "position=3" "timer=stopped"; do
  state_has "$line" || fail "window state lacks $line"
done
grep -qF "Failed to open '$work/in/Voice notes/damaged.opus'." "$work/veltrane.err" ||
  fail "the engine's message did not reach stderr"
if grep -q $'\r' "$work/veltrane.err" || grep -q "Decoding complete" "$work/veltrane.err"; then
  fail "progress lines in the log"
fi

for wav in "-first take" second "Voice notes/a" "Voice notes/older/b"; do
  [ -s "$work/in/$wav.wav" ] || fail "$wav.wav missing"
done
[ ! -e "$work/in/Voice notes/damaged.wav" ] || fail "a WAV for the damaged file"
[ "$(find "$work/in" -name '*.wav' | wc -l)" -eq 4 ] || fail "WAVs: $(find "$work/in" -name '*.wav')"

main="$(xdotool search --all --onlyvisible --pid "$veltrane_pid" | head -n 1)"
[ -n "$main" ] || fail "no window"
[ -n "$shots" ] && { sleep 0.3; shoot "$main" "$shots-failures.png"; }

popups() { xdotool search --all --onlyvisible --pid "$veltrane_pid" 2>/dev/null | wc -l; }

# The keyboard reaches the details (Alt+D, the button's mnemonic; Tab order is checked in the
# window's own tests), Esc closes them.
press_until "$main" alt+d has_window_named 'Files Not Converted' || fail "no details dialog"
details="$(window_named 'Files Not Converted')"
[ -n "$shots" ] && { sleep 0.3; shoot "$details" "$shots-details.png"; }
xdotool windowfocus --sync "$details"
xdotool key Escape
wait_for 10 sh -c "! xdotool search --onlyvisible --name '^Files Not Converted\$' | grep -q ." ||
  fail "Esc did not close the details"

# The context-menu key opens the window's menu (one more window of the program), whose About
# item answers to its mnemonic.
menu_open() { [ "$(popups)" -gt 1 ]; }
press_until "$main" Menu menu_open || fail "the Menu key opened no menu"
xdotool key a
wait_for 10 has_window_named 'About Veltrane' || fail "the menu's mnemonic did not reach About"
xdotool windowfocus --sync "$(window_named 'About Veltrane')"
xdotool key Escape
wait_for 10 sh -c "! xdotool search --onlyvisible --name '^About Veltrane\$' | grep -q ." ||
  fail "Esc did not close About"

# Esc is Cancel: the window ends about half a second later.
press_until "$main" Escape sh -c "! kill -0 $veltrane_pid" || fail "Esc did not end veltrane"
echo "command line, folder and last word checked"
