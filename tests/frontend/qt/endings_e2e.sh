#!/bin/bash
# The ends that the surroundings choose, against the real program on a real X server (Xvfb) and
# a private session bus, one row each: the X server killed while the window is idle and while a
# file is written, standard error a pipe whose reader has gone, a file size limit, Cancel and OK
# while a file is written, a pipe and a link at WAV names in a dropped folder, SIGTERM with the
# context menu, About or Details open, and a window that the bus started and the user took over
# with a drop. Each row's folder also holds the user's other files (tests/support/bystanders.sh).
# Every row checks that no crash dump and no temporary is left, that every WAV has its true sizes
# (or is the older file, byte for byte), that the user's other files are as they were, and the
# exit status:
#   the display gone: 1, after one line on standard error;
#   a termination signal: ended by that signal, once the file being written is finished;
#   a failed write: that file's failure in the last word, the older file kept, the batch goes on;
#   a window the user took over: it ends as the user's (OK: 0).
#
#   endings_e2e.sh BIN_DIR [ROW...]
#
# BIN_DIR holds veltrane, ravelin, drag_source and make_opus_fixture. Each row starts its own X
# server and its own bus (tests/support/session_bus.conf, with this run's service folder only).
set -euo pipefail
bin="$(cd "$1" && pwd)"
shift
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/e2e_common.sh"
. "$here/../../support/bystanders.sh"
e2e_begin

# A copy in a folder of its own, so that a crash dump beside it would be seen.
mkdir -p "$work/bin"
cp "$bin/veltrane" "$work/bin/veltrane"
# It decodes in the decoding process it finds beside itself, as installed.
cp "$bin/veltrane-decoder" "$work/bin/veltrane-decoder"
veltrane="$work/bin/veltrane"

# Long enough that a file is still being written when the end comes (seconds of work).
"$bin/make_opus_fixture" "$work/long.opus" --channels 1 --seconds 1800 --complexity 0
"$bin/make_opus_fixture" "$work/minute.opus" --channels 1 --seconds 60 --complexity 0
"$bin/make_opus_fixture" "$work/short.opus" --channels 1 --seconds 1 --complexity 0
head -c 3000 /dev/zero | tr '\0' 'x' >"$work/damaged.opus"

row_pids=()
on_end() { end_row_session; }
on_fail() {
  [ -f "$row/state" ] && { echo "--- window state:"; cat "$row/state"; }
  [ -s "$row/veltrane.err" ] && { echo "--- veltrane's messages:"; cat "$row/veltrane.err"; }
  [ -s "$row/xvfb.log" ] && { echo "--- Xvfb:"; cat "$row/xvfb.log"; }
  [ -s "$row/bus.log" ] && { echo "--- bus:"; cat "$row/bus.log"; }
  return 0
}

# A row's folder, X server and bus. The bus starts programs only from the row's service folder.
begin_row() {
  row="$work/$1"
  mkdir -p "$row/data" "$row/system-data"
  exec 3>"$row/display"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset >"$row/xvfb.log" 2>&1 &
  xvfb_pid=$!
  exec 3>&-
  row_pids=("$xvfb_pid")
  display_ready() { grep -q '^[0-9][0-9]*$' "$row/display"; }
  wait_for 30 display_ready || fail "Xvfb did not start"
  export DISPLAY=":$(cat "$row/display")" XDG_DATA_HOME="$row/data"
  export XDG_DATA_DIRS="$row/system-data" VELTRANE_WINDOW_STATE="$row/state"
  export QT_QPA_PLATFORM=xcb
  unset XAUTHORITY WAYLAND_DISPLAY
  mkdir -p "$row/data/dbus-1/services"
  sed "s|<!-- service folders -->|<servicedir>$row/data/dbus-1/services</servicedir>|" \
    "$here/../../support/session_bus.conf" >"$row/bus.conf"
  dbus-daemon --config-file="$row/bus.conf" --nofork --print-address=1 >"$row/bus.address" \
    2>"$row/bus.log" &
  row_pids+=($!)
  wait_for 30 grep -q . "$row/bus.address" || fail "the bus did not start"
  export DBUS_SESSION_BUS_ADDRESS="$(head -n 1 "$row/bus.address")"
  # The state file is the row's: the shared helpers read $work/state.
  ln -sfn "$row/state" "$work/state"
  # The user's other files beside the recordings, which no ending may touch.
  plant_bystanders "$row"
  planted="$(snapshot_planted "$row")"
}

end_row_session() {
  local pid
  for pid in "${row_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${row_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  row_pids=()
}

# start_veltrane [ulimit-f BLOCKS] [broken-stderr] [own-group] -- ARGUMENT...: starts the program
# in the row's folder with SIGPIPE and SIGXFSZ at their defaults (as a terminal gives them),
# optionally under a file size limit (in 1024-byte blocks), with standard error a pipe whose
# reader has gone, or in a session and process group of its own (as a terminal's job), whose
# number is then $veltrane_pid.
start_veltrane() {
  local limit="" broken=0 group=0
  while [ "$1" != "--" ]; do
    case "$1" in
      ulimit-f) limit="$2"; shift 2 ;;
      broken-stderr) broken=1; shift ;;
      own-group) group=1; shift ;;
    esac
  done
  shift
  (
    cd "$row"
    exec python3 -c '
import os, resource, signal, sys
limit, broken, group = sys.argv[1], sys.argv[2] == "1", sys.argv[3] == "1"
for number in (signal.SIGPIPE, signal.SIGXFSZ):
    signal.signal(number, signal.SIG_DFL)
if group:
    os.setsid()
if limit:
    resource.setrlimit(resource.RLIMIT_FSIZE, (int(limit) * 1024, int(limit) * 1024))
if broken:
    reader, writer = os.pipe()
    os.close(reader)
    os.dup2(writer, 2)
    os.close(writer)
os.execv(sys.argv[4], sys.argv[4:])
' "$limit" "$broken" "$group" "$veltrane" "$@" 2>"$row/veltrane.err"
  ) &
  veltrane_pid=$!
  pids+=("$veltrane_pid")
}

# ended_with STATUS: the program ends within a minute (its end waits at most a few seconds for
# the file being written) with STATUS, a number or "signal NAME".
ended_with() {
  local expected="$1" status=0
  if ! wait_for 60 sh -c "! kill -0 $veltrane_pid"; then
    gdb -p "$veltrane_pid" --batch -ex "thread apply all bt" >&2 2>&1 || true
    fail "veltrane did not end"
  fi
  wait "$veltrane_pid" || status=$?
  case "$expected" in
    "signal TERM") expected=$((128 + 15)) ;;
  esac
  [ "$status" = "$expected" ] || fail "veltrane ended with status $status, not $1"
}

# What every row leaves: no dump, no temporary, every WAV it wrote whole, and the user's other
# files as they were.
left_sound() {
  local dumps parts wav
  dumps="$(find "$work/bin" -name '*.dmp')"
  [ -z "$dumps" ] || fail "a crash dump was written: $dumps"
  parts="$(find "$row" -name '.*.part' ! -name .notes.part ! -name .profile.part ! -name .x.part)"
  [ -z "$parts" ] || fail "a temporary was left: $parts"
  while IFS= read -r -d '' wav; do
    wav_sizes_true "$wav" || fail "$(basename "$wav"): the header's sizes are not the file's"
  done < <(find "$row" -type f -name '*.wav' ! -name older.wav -print0)
  [ "$(snapshot_planted "$row")" = "$planted" ] ||
    fail "the user's other files changed: $(diff <(echo "$planted") <(snapshot_planted "$row"))"
}

# The window's state file shows the file $1 (its status line) with a second or more converted.
mid_file() {
  grep -q "^status=$1" "$row/state" || return 1
  [ "$(sed -n 's/^position=//p' "$row/state")" -ge 1 ]
}

# ---------------------------------------------------------------------------------------------

row_x_killed_idle() {
  begin_row x-killed-idle
  start_veltrane --
  wait_for 30 has_window "$veltrane_pid" || fail "no window"
  wait_for 10 state_has "window=visible" || fail "no window state"
  kill -KILL "$xvfb_pid"
  ended_with 1
  [ "$(grep -c 'the display has gone' "$row/veltrane.err")" = 1 ] || fail "not one line on the display"
  left_sound
}

row_x_killed_mid_file() {
  begin_row x-killed-mid-file
  cp "$work/long.opus" "$row/talk.opus"
  start_veltrane -- talk.opus
  wait_for 120 mid_file talk.opus || fail "never saw talk.opus converting"
  kill -KILL "$xvfb_pid"
  ended_with 1
  [ "$(grep -c 'the display has gone' "$row/veltrane.err")" = 1 ] || fail "not one line on the display"
  [ -f "$row/talk.wav" ] || fail "talk.wav was lost"
  left_sound
}

row_stderr_broken_pipe() {
  begin_row stderr-broken-pipe
  cp "$work/damaged.opus" "$row/damaged.opus"
  cp "$work/minute.opus" "$row/talk.opus"
  # The damaged file's messages meet the broken pipe first; the batch goes on.
  start_veltrane broken-stderr -- damaged.opus talk.opus
  wait_for 120 state_has "status=1 of 2 files could not be converted." || fail "no last word"
  [ -f "$row/talk.wav" ] || fail "the batch did not go on"
  kill -TERM "$veltrane_pid"
  ended_with "signal TERM"
  left_sound
}

row_file_size_limit() {
  begin_row file-size-limit
  cp "$work/minute.opus" "$row/talk.opus"
  cp "$work/short.opus" "$row/note.opus"
  # A recording made earlier under the name the conversion writes, smaller than the limit.
  "$bin/ravelin" --quiet --rate 8000 "$work/short.opus" "$row/talk.wav"
  cp "$row/talk.wav" "$work/older.wav"
  # 1 MiB: the minute's WAV (1.9 MB) cannot be written, the note's can.
  start_veltrane ulimit-f 1024 -- talk.opus note.opus
  wait_for 120 state_has "status=1 of 2 files could not be converted." || fail "no last word"
  # A run that fails never costs the user the file that was there: the older one, byte for byte.
  cmp -s "$row/talk.wav" "$work/older.wav" || fail "the failed run replaced the older talk.wav"
  [ -f "$row/note.wav" ] || fail "the batch did not go on"
  kill -TERM "$veltrane_pid"
  ended_with "signal TERM"
  left_sound
}

# Cancel (Esc) or OK (Enter) while a file is being written over an older one: the file is
# finished early with its true sizes and takes the name, and the program ends with status 0.
row_button_mid_file() {
  begin_row "$1-mid-file"
  cp "$work/long.opus" "$row/talk.opus"
  "$bin/ravelin" --quiet --rate 8000 "$work/short.opus" "$row/talk.wav"
  cp "$row/talk.wav" "$work/older.wav"
  start_veltrane -- talk.opus
  wait_for 30 has_window "$veltrane_pid" || fail "no window"
  wait_for 120 mid_file talk.opus || fail "never saw talk.opus converting"
  local key=Escape
  [ "$1" = ok ] && key=Return
  press_until "$(window_of "$veltrane_pid")" "$key" sh -c "! kill -0 $veltrane_pid" ||
    fail "$1 did not end it"
  ended_with 0
  ! cmp -s "$row/talk.wav" "$work/older.wav" || fail "the stopped file did not take the name"
  [ "$(stat -c %s "$row/talk.wav")" -lt $((44 + 1800 * 16000 * 2)) ] ||
    fail "the conversion went on to the end"
  left_sound
}

# A stop that reaches the program as several signals at once: a terminal that closes hangs up
# its whole process group (the window and its decoding process), `timeout` signals the program
# and then its group. One request: the file being written is finished early with its true sizes
# and keeps its name, and the program ends by the signal.
row_one_stop_many_signals() {
  begin_row "$1"
  cp "$work/long.opus" "$row/talk.opus"
  start_veltrane own-group -- talk.opus
  wait_for 30 has_window "$veltrane_pid" || fail "no window"
  wait_for 120 mid_file talk.opus || fail "never saw talk.opus converting"
  local expected
  case "$1" in
    hangup-to-the-group)
      kill -HUP -- "-$veltrane_pid"
      expected=$((128 + 1))
      ;;
    sigterm-twice-at-once)
      kill -TERM "$veltrane_pid"
      kill -TERM -- "-$veltrane_pid"
      expected=$((128 + 15))
      ;;
  esac
  ended_with "$expected"
  wav_sizes_true "$row/talk.wav" || fail "talk.wav was lost: $(cat "$row/veltrane.err")"
  [ "$(stat -c %s "$row/talk.wav")" -lt $((44 + 1800 * 16000 * 2)) ] ||
    fail "the conversion went on to the end"
  left_sound
}

# A dropped folder (an unpacked archive) whose WAV names hold a pipe and a link out of it: the
# window writes through neither, those two files fail with their reasons, the others convert, and
# the file the link leads to stays as it was.
row_made_names() {
  begin_row made-names
  mkdir "$row/unpacked"
  local name
  for name in a b y z; do cp "$work/short.opus" "$row/unpacked/$name.opus"; done
  mkfifo "$row/unpacked/b.wav"
  ln -s ../thesis.txt "$row/unpacked/y.wav"
  start_veltrane -- unpacked
  wait_for 120 state_has "status=2 of 4 files could not be converted." ||
    fail "no last word (a pipe stalls the batch)"
  [ -p "$row/unpacked/b.wav" ] || fail "the pipe was replaced"
  [ "$(readlink "$row/unpacked/y.wav")" = ../thesis.txt ] || fail "the link was replaced"
  wav_sizes_true "$row/unpacked/a.wav" && wav_sizes_true "$row/unpacked/z.wav" ||
    fail "the other files did not convert"
  kill -TERM "$veltrane_pid"
  ended_with "signal TERM"
  find "$row/unpacked" -name '.*' | grep -q . && fail "a temporary was left"
  left_sound
}

popups() { xdotool search --all --onlyvisible --pid "$veltrane_pid" 2>/dev/null | wc -l; }
menu_open() { [ "$(popups)" -gt 1 ]; }

# SIGTERM while $1 is open over the window: its context menu, About (from that menu), or Details
# with the list's own context menu over them.
row_sigterm_with_open() {
  begin_row "sigterm-with-$1"
  local main
  if [ "$1" = details ]; then
    cp "$work/damaged.opus" "$row/damaged.opus"
    start_veltrane -- damaged.opus
    wait_for 60 state_has "status=The file could not be converted." || fail "no last word"
  else
    cp "$work/long.opus" "$row/talk.opus"
    start_veltrane -- talk.opus
  fi
  wait_for 30 has_window "$veltrane_pid" || fail "no window"
  main="$(window_of "$veltrane_pid")"
  case "$1" in
    menu) press_until "$main" Menu menu_open || fail "the Menu key opened no menu" ;;
    about)
      press_until "$main" Menu menu_open || fail "the Menu key opened no menu"
      xdotool key a
      wait_for 10 has_window_named 'About Veltrane' || fail "no About box"
      ;;
    details)
      press_until "$main" alt+d has_window_named 'Files Not Converted' || fail "no details"
      # And the list's own menu (Copy, Select All) over it: a loop inside the box's loop.
      local details X Y WIDTH HEIGHT SCREEN WINDOW
      details="$(window_named 'Files Not Converted')"
      eval "$(xdotool getwindowgeometry --shell "$details")"
      xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2))
      sleep 0.2
      three_open() { [ "$(popups)" -gt 2 ]; }
      for _ in 1 2 3 4 5; do
        three_open && break
        xdotool click 3
        wait_for 3 three_open && break
      done
      three_open || fail "no menu over the details"
      ;;
  esac
  # The signal comes while the file is being written: the program stops it there, it does not
  # go on converting behind a hidden window.
  [ "$1" = details ] || wait_for 120 mid_file talk.opus || fail "never saw talk.opus converting"
  kill -TERM "$veltrane_pid"
  ended_with "signal TERM"
  if [ "$1" != details ]; then
    [ -f "$row/talk.wav" ] || fail "talk.wav was lost"
    [ "$(stat -c %s "$row/talk.wav")" -lt $((44 + 1800 * 16000 * 2)) ] ||
      fail "the conversion went on to the end after the signal"
  fi
  left_sound
}

# One try: 0 when the user's drop came in, 1 when it did not: on a loaded machine the window can
# be too slow to answer the drag, or gone (its 5 unused seconds over) before the drop reached it.
# A window that took the drop and then ended is the fault this row is for.
try_bus_window_used_by_a_drop() {
  begin_row "bus-window-used-by-a-drop-$1"
  cp "$work/long.opus" "$row/talk.opus"
  "$veltrane" -Register 2>>"$row/veltrane.err" || fail "-Register failed"
  # The drag is under way before the window exists, so that the drop comes as soon as it shows.
  drag_start "$bin/drag_source" "$row/talk.opus"
  started=$SECONDS
  # A bus browser's look at the name: the bus starts the program for it.
  gdbus introspect --session --dest Veltrane.Application --object-path / >"$row/introspect" \
    2>>"$row/veltrane.err" || fail "the introspection failed"
  veltrane_pid="$(gdbus call --session --dest org.freedesktop.DBus \
    --object-path /org/freedesktop/DBus \
    --method org.freedesktop.DBus.GetConnectionUnixProcessID Veltrane.Application |
    sed 's/^(uint32 \([0-9]*\),)$/\1/')"
  [ -n "$veltrane_pid" ] || fail "the bus started no program"
  pids+=("$veltrane_pid")
  wait_for 30 has_window "$veltrane_pid" || return 1
  wait_for 30 state_has "window=visible" || return 1
  # Its 5 seconds run from about now: only a drop taken well within them tells anything.
  local shown taken
  shown=$(date +%s%N)
  drop_linger=2 drop_refusal_returns=1 drag_release_onto "$veltrane_pid" || return 1
  taken=$(date +%s%N)
  [ $(((taken - shown) / 1000000)) -lt 4000 ]
}

row_bus_window_used_by_a_drop() {
  local attempt
  for attempt in 1 2 3; do
    try_bus_window_used_by_a_drop "$attempt" && break
    [ "$attempt" -lt 3 ] || fail "the drop never reached the window"
    echo "the drop did not reach the window (a loaded machine): again" >&2
    end_row_session
  done
  # Well past the 5 seconds after which an unused program started by the bus ends.
  past_start() { [ $((SECONDS - started)) -ge 9 ]; }
  wait_for 30 past_start
  kill -0 "$veltrane_pid" 2>/dev/null || fail "the window the user used ended under the user"
  wait_for 300 state_has "status=Conversion Complete." || fail "no completion"
  # The user's OK ends it as a user's window ends.
  press_until "$(window_of "$veltrane_pid")" Return sh -c "! kill -0 $veltrane_pid" ||
    fail "OK did not end it"
  # Not our child: its status is not ours to read; it went, and left the whole file.
  wav_sizes_true "$row/talk.wav" || fail "talk.wav is not whole"
  [ "$(stat -c %s "$row/talk.wav")" = $((44 + 1800 * 16000 * 2)) ] || fail "talk.wav was cut short"
  left_sound
}

# ---------------------------------------------------------------------------------------------

rows=("$@")
[ ${#rows[@]} -gt 0 ] || rows=(x-killed-idle x-killed-mid-file stderr-broken-pipe file-size-limit
  cancel-mid-file ok-mid-file hangup-to-the-group sigterm-twice-at-once made-names sigterm-with-menu sigterm-with-about sigterm-with-details
  bus-window-used-by-a-drop)
for name in "${rows[@]}"; do
  case "$name" in
    x-killed-idle) row_x_killed_idle ;;
    x-killed-mid-file) row_x_killed_mid_file ;;
    stderr-broken-pipe) row_stderr_broken_pipe ;;
    file-size-limit) row_file_size_limit ;;
    cancel-mid-file) row_button_mid_file cancel ;;
    ok-mid-file) row_button_mid_file ok ;;
    hangup-to-the-group | sigterm-twice-at-once) row_one_stop_many_signals "$name" ;;
    made-names) row_made_names ;;
    sigterm-with-menu) row_sigterm_with_open menu ;;
    sigterm-with-about) row_sigterm_with_open about ;;
    sigterm-with-details) row_sigterm_with_open details ;;
    bus-window-used-by-a-drop) row_bus_window_used_by_a_drop ;;
    *) fail "no row named $name" ;;
  esac
  end_row_session
  echo "ok $name"
done
echo "PASS"
