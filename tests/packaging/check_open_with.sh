#!/bin/sh
# Open With as a file manager does it: GLib's launcher (gio launch) starts the installed desktop
# entry with two Opus files and a folder, and every Opus file among them is converted; then with
# single files it converts or names in its last word. Also asks xdg-mime which entry opens Ogg
# Opus files, and that it is not the one for every Ogg file.
#
#   check_open_with.sh BUILD_DIR
#
# Run inside a private session bus under Xvfb (dbus-run-session -- tests/support/with_xvfb.sh ...).
set -e
build="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  [ -f "$work/state" ] && cat "$work/state" >&2
  exit 1
}
prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null

mkdir -p "$work/in/Folder of notes/older"
fixture="$build/bin/make_opus_fixture"
"$fixture" "$work/in/one.opus" --seconds 2 --complexity 0 >/dev/null
"$fixture" "$work/in/two words.opus" --seconds 1 --complexity 0 >/dev/null
"$fixture" "$work/in/Folder of notes/a.opus" --seconds 1 --complexity 0 >/dev/null
"$fixture" "$work/in/Folder of notes/older/b.opus" --seconds 1 --complexity 0 >/dev/null

# The installed programs, the installed entry: nothing of the build tree.
PATH="$prefix/bin:$PATH" XDG_DATA_DIRS="$prefix/share:/usr/share" XDG_DATA_HOME="$work/data" \
  VELTRANE_WINDOW_STATE="$work/state" \
  gio launch "$prefix/share/applications/veltrane.desktop" \
  "$work/in/one.opus" "$work/in/two words.opus" "$work/in/Folder of notes"

tries=0
until grep -qxF "status=Conversion Complete." "$work/state" 2>/dev/null; do
  tries=$((tries + 1))
  [ "$tries" -lt 3000 ] || fail "the window never said Conversion Complete."
  sleep 0.02
done
for wav in one "two words" "Folder of notes/a" "Folder of notes/older/b"; do
  [ -s "$work/in/$wav.wav" ] || fail "$wav.wav was not written"
done

# OK ends the window (the only one on this display).
window="$(xdotool search --sync --onlyvisible --classname veltrane | head -n 1)"
xdotool windowfocus --sync "$window" key Return
tries=0
while [ -n "$(xdotool search --onlyvisible --classname veltrane 2>/dev/null)" ]; do
  tries=$((tries + 1))
  [ "$tries" -lt 500 ] || fail "OK did not close the window"
  sleep 0.02
done

handler="$(XDG_DATA_DIRS="$prefix/share:/usr/share" XDG_DATA_HOME="$work/data" \
  xdg-mime query default audio/x-opus+ogg)"
[ "$handler" = veltrane.desktop ] || fail "xdg-mime names $handler for audio/x-opus+ogg"
# Only Opus is claimed: installing Veltrane does not make it the handler of every Ogg file.
ogg_handler="$(XDG_DATA_DIRS="$prefix/share:/usr/share" XDG_DATA_HOME="$work/data" \
  xdg-mime query default audio/ogg)"
[ "$ogg_handler" != veltrane.desktop ] || fail "the desktop entry claims audio/ogg"
echo "opened through the desktop entry: 4 WAVs; xdg-mime: $handler"

# Files that Open With can hand over one at a time: a voice note saved as .ogg (Opus inside) is
# converted; a Vorbis .ogg, a named pipe called .opus and a file gone meanwhile are each named in
# the last word, never "Conversion Complete.".
"$fixture" "$work/in/voice note.ogg" --seconds 1 --complexity 0 >/dev/null
ffmpeg -v error -f lavfi -i "sine=duration=1" -c:a libvorbis "$work/in/music.ogg"
mkfifo "$work/in/pipe.opus"
for row in "voice note.ogg|Conversion Complete." \
  "music.ogg|The file was not converted: not an Opus recording." \
  "pipe.opus|The file was not converted: not a regular file." \
  "gone.opus|The file was not converted: not found."; do
  name="${row%%|*}" last_word="${row#*|}"
  rm -f "$work/state"
  PATH="$prefix/bin:$PATH" XDG_DATA_DIRS="$prefix/share:/usr/share" XDG_DATA_HOME="$work/data" \
    VELTRANE_WINDOW_STATE="$work/state" \
    gio launch "$prefix/share/applications/veltrane.desktop" "$work/in/$name"
  tries=0
  until grep -qxF "status=$last_word" "$work/state" 2>/dev/null; do
    tries=$((tries + 1))
    [ "$tries" -lt 3000 ] || fail "$name: the window never said \"$last_word\""
    sleep 0.02
  done
  window="$(xdotool search --sync --onlyvisible --classname veltrane | head -n 1)"
  xdotool windowfocus --sync "$window" key Return
  tries=0
  while [ -n "$(xdotool search --onlyvisible --classname veltrane 2>/dev/null)" ]; do
    tries=$((tries + 1))
    [ "$tries" -lt 500 ] || fail "$name: OK did not close the window"
    sleep 0.02
  done
  echo "$name: $last_word"
done
[ -s "$work/in/voice note.wav" ] || fail "voice note.wav was not written"
[ ! -e "$work/in/music.wav" ] || fail "a WAV of the Vorbis file"
