# Sourced by the window program's tests: the start on a virtual X server, a work folder cleaned
# up at the end, a fresh Wine prefix of the test's own (so that registry entries and the
# display's resolution stay within the test), and small helpers. Needs bash. A test begins:
#   . "$(dirname "$0")/wine_gui.sh"
#   under_xvfb WIDTHxHEIGHTxDEPTH "$@"   # restarts the test on a virtual X server, once
#   ...read the arguments; probe=WINDOW_PROBE_EXE...
#   gui_test_begin                       # $work, $pids (killed at the end), fail
#   wine_gui_setup PREFIX [DPI]
# A test may define on_fail, which fail runs to show what it knows before it ends.
# The loader is named outright, as wine_run.sh does: Debian's `wine` starts the 32-bit one
# whenever it is installed, which cannot serve a 64-bit prefix.
case "${VELTRANE_WINEARCH:-win64}" in
  win32) wine=${WINE:-/usr/lib/wine/wine} ;;
  *) wine=${WINE:-/usr/lib/wine/wine64} ;;
esac
export WINELOADER="$wine"

under_xvfb() {
  local screen="$1"
  shift
  [ -z "${VELTRANE_UNDER_XVFB:-}" ] || return 0
  export VELTRANE_UNDER_XVFB=1
  exec "$(dirname "${BASH_SOURCE[0]}")/../support/with_xvfb.sh" "$screen" "$0" "$@"
}

gui_test_begin() {
  work="$(mktemp -d)"
  pids=()
  trap gui_test_end EXIT
}

gui_test_end() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wine_gui_end
  rm -rf "$work"
}

fail() {
  echo "FAIL: $*" >&2
  if declare -F on_fail >/dev/null; then on_fail >&2 2>&1 || true; fi
  exit 1
}

# window_probe, run under Wine: $probe is its path.
probe() { "$wine" "$probe" "$@"; }
programs_are() { [ "$(probe count)" = "$1" ]; }
has_key() { "$wine" reg query "$1" >/dev/null 2>&1; }
key_value() {
  "$wine" reg query "$1" /ve 2>/dev/null | tr -d '\r' | sed -n 's/.*REG_SZ[[:space:]]*//p'
}

# wav_sizes_true WAV: the RIFF and data sizes in the 44-byte header are the file's own.
wav_sizes_true() {
  local size data riff
  size=$(stat -c %s "$1")
  data=$(od -An -tu4 -j40 -N4 "$1" | tr -d ' ')
  riff=$(od -An -tu4 -j4 -N4 "$1" | tr -d ' ')
  [ "$data" -eq $((size - 44)) ] && [ "$riff" -eq $((size - 8)) ]
}

wine_gui_setup() {
  WINEPREFIX="$(realpath -m "$1")"
  # The architecture of the programs under test: win64 unless the build says win32.
  export WINEPREFIX WINEARCH="${VELTRANE_WINEARCH:-win64}" WINEDEBUG=-all
  local dpi="${2:-96}"
  wineserver -k 2>/dev/null || true
  rm -rf "$WINEPREFIX"
  mkdir -p "$(dirname "$WINEPREFIX")"
  "$wine" wineboot -i >/dev/null 2>&1
  wineserver -w
  if [ "$dpi" != 96 ]; then
    "$wine" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f \
      >/dev/null 2>&1
    wineserver -w
  fi
  # One server for the whole test: each program then starts quickly.
  wineserver -p
}

wine_gui_end() {
  wineserver -k 2>/dev/null || true
}

. "$(dirname "${BASH_SOURCE[0]}")/../support/wait_for.sh"

# The Unix path of a file as the Windows program sees it.
windows_path() {
  "$wine" winepath -w "$1" 2>/dev/null
}

# drag_onto X_WINDOW SOURCE_PID: a real X drag and drop, driven by xdotool, from the window of
# the drag source (tests/frontend/window/drag_source) onto the upper middle of X_WINDOW.
drag_onto() {
  local target="$1" source_pid="$2" source=""
  wait_for 30 xdotool search --onlyvisible --pid "$source_pid" || return 1
  source="$(xdotool search --onlyvisible --pid "$source_pid" | head -n 1)"
  sleep 0.5
  local X Y WIDTH HEIGHT SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$source")"
  local from_x=$((X + WIDTH / 2)) from_y=$((Y + HEIGHT / 2))
  eval "$(xdotool getwindowgeometry --shell "$target")"
  local to_x=$((X + WIDTH / 2)) to_y=$((Y + HEIGHT / 3))
  xdotool mousemove "$from_x" "$from_y"
  sleep 0.2
  xdotool mousedown 1
  sleep 0.3
  # The drag starts once the pointer moves; it crosses to the target in steps, so both sides
  # see the pointer enter, move and stay before the release.
  local step
  for step in 1 2 3 4 5 6 7 8; do
    xdotool mousemove $((from_x + (to_x - from_x) * step / 8)) \
      $((from_y + (to_y - from_y) * step / 8))
    sleep 0.15
  done
  xdotool mousemove "$to_x" $((to_y + 2))
  sleep 0.5
  xdotool mouseup 1
}

# The X window of the (visible) veltrane.exe.
veltrane_x_window() {
  xdotool search --onlyvisible --classname veltrane.exe 2>/dev/null | head -n 1
}
