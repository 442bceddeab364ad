# Sourced by the window program's end-to-end scripts (bash), as the Windows scripts source
# tests/windows/wine_gui.sh. A script begins:
#   . "$(dirname "$0")/e2e_common.sh"
#   e2e_begin        # $work (removed at the end), $pids (each killed at the end), fail
# A script may define on_fail, which fail runs to show what it knows before it ends; without one,
# fail shows $work/state (the window's state) and $work/veltrane.err when they are there.

. "$(dirname "${BASH_SOURCE[0]}")/../../support/wait_for.sh"

e2e_begin() {
  work="$(mktemp -d)"
  pids=()
  trap e2e_end EXIT
}

e2e_end() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  if declare -F on_end >/dev/null; then on_end || true; fi
  rm -rf "$work"
}

fail() {
  echo "FAIL: $*" >&2
  if declare -F on_fail >/dev/null; then
    on_fail >&2 2>&1 || true
  else
    [ -f "$work/state" ] && { echo "--- window state:" >&2; cat "$work/state" >&2; }
    [ -s "$work/veltrane.err" ] && { echo "--- veltrane's messages:" >&2; cat "$work/veltrane.err" >&2; }
  fi
  exit 1
}

# The window's state file ($work/state, written when VELTRANE_WINDOW_STATE names it).
state_has() { grep -qxF "$1" "$work/state"; }

# The first visible window of the process $1, or of the title $1 (whole).
window_of() { xdotool search --all --onlyvisible --pid "$1" 2>/dev/null | head -n 1; }
has_window() { [ -n "$(window_of "$1")" ]; }
window_named() { xdotool search --all --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1; }
has_window_named() { [ -n "$(window_named "$1")" ]; }

# press_until WINDOW KEY CONDITION...: keys go to a window once it has the focus; without a window
# manager that can take a moment to arrive, so a key that found no taker is sent again until
# CONDITION holds (five tries).
press_until() {
  local window="$1" key="$2" tries=0
  shift 2
  until "$@"; do
    tries=$((tries + 1))
    [ "$tries" -le 5 ] || return 1
    xdotool windowfocus --sync "$window"
    xdotool key "$key"
    wait_for 3 "$@" && return 0
  done
}

# shoot WINDOW FILE: the window's area of the screen, as a picture.
shoot() {
  local X Y WIDTH HEIGHT SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$1")"
  import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$2"
}

# drag_start DRAG_SOURCE FILE...: starts a drag_source program offering FILE... (ended by
# drag_release_onto) and begins a real X drag from it with xdotool, leaving the pointer held down
# on the way to the middle of the screen. Sets $drag_source_pid.
drag_start() {
  local drag_source="$1"
  shift
  local source X Y WIDTH HEIGHT SCREEN WINDOW from_x from_y step
  rm -f "$work/drag.out"
  "$drag_source" 20 20 "$@" >"$work/drag.out" 2>"$work/drag.err" &
  drag_source_pid=$!
  pids+=("$drag_source_pid")
  wait_for 30 has_window "$drag_source_pid" || fail "the drag source did not appear"
  source="$(window_of "$drag_source_pid")"
  sleep 0.3
  eval "$(xdotool getwindowgeometry --shell "$source")"
  from_x=$((X + WIDTH / 2)) from_y=$((Y + HEIGHT / 2))
  xdotool mousemove "$from_x" "$from_y"
  sleep 0.2
  xdotool mousedown 1
  sleep 0.3
  # The drag starts once the pointer moves.
  for step in 1 2 3; do
    xdotool mousemove $((from_x + step * 10)) $((from_y + step * 10))
    sleep 0.1
  done
}

# drag_release_onto WINDOW_PID: carries the drag begun by drag_start over to the upper middle of
# the window of the process WINDOW_PID in steps, so that both sides see the pointer enter, move
# and stay, and releases it there. With $work/state, waits until the window shows the drop taken.
# A refused drop fails the test, or returns 1 when $drop_refusal_returns is set.
drag_release_onto() {
  local target before="" X Y WIDTH HEIGHT SCREEN WINDOW from_x from_y to_x to_y step
  target="$(window_of "$1")"
  [ -n "$target" ] || fail "no window to drop on"
  [ -f "$work/state" ] && before="$(cat "$work/state")"
  eval "$(xdotool getmouselocation --shell)"
  from_x=$X from_y=$Y
  eval "$(xdotool getwindowgeometry --shell "$target")"
  to_x=$((X + WIDTH / 2)) to_y=$((Y + HEIGHT / 3))
  for step in 1 2 3 4 5 6 7 8; do
    xdotool mousemove $((from_x + (to_x - from_x) * step / 8)) $((from_y + (to_y - from_y) * step / 8))
    sleep 0.1
  done
  xdotool mousemove "$to_x" $((to_y + 2))
  sleep 0.3
  # A window that has only just appeared may answer the drag late: with $drop_linger set, the
  # pointer stays over it that many moves of a fifth of a second before the release.
  for ((step = 0; step < ${drop_linger:-0}; step++)); do
    xdotool mousemove "$to_x" $((to_y + 2 + step % 2))
    sleep 0.2
  done
  xdotool mouseup 1
  wait_for 10 grep -q . "$work/drag.out" || fail "the drag did not end"
  if [ "$(cat "$work/drag.out")" != "dropped" ]; then
    # A caller that can tell why (a window that went before the drop) decides itself.
    [ -z "${drop_refusal_returns:-}" ] || { kill "$drag_source_pid" 2>/dev/null; return 1; }
    fail "the drop was refused: $(cat "$work/drag.out")"
  fi
  # The source may say so before the window has fetched the dropped names from it, which a source
  # gone too early would lose: it stays until the window shows the drop taken.
  if [ -f "$work/state" ]; then
    state_changed() { [ "$(cat "$work/state")" != "$before" ]; }
    wait_for 30 state_changed || fail "the window did not take the drop"
  fi
  # Its window would be in the way of the next drag.
  kill "$drag_source_pid" 2>/dev/null || true
}

# drop_onto WINDOW_PID DRAG_SOURCE FILE...: drags FILE... from a drag_source program onto the
# window of the process WINDOW_PID, with real X drag and drop.
drop_onto() {
  local window_pid="$1"
  shift
  drag_start "$@"
  drag_release_onto "$window_pid"
}

# wav_sizes_true WAV: a 44-byte header whose RIFF and data sizes are the file's own.
wav_sizes_true() {
  local size data riff
  [ -f "$1" ] || return 1
  size=$(stat -c %s "$1")
  [ "$size" -ge 44 ] || return 1
  [ "$(dd if="$1" bs=1 skip=36 count=4 2>/dev/null)" = data ] || return 1
  data=$(od -An -tu4 -j40 -N4 "$1" | tr -d ' ')
  riff=$(od -An -tu4 -j4 -N4 "$1" | tr -d ' ')
  [ "$data" -eq $((size - 44)) ] && [ "$riff" -eq $((size - 8)) ]
}
