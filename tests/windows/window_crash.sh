#!/bin/bash
# A fault in veltrane.exe under Wine, on the window's thread and on the worker thread while it
# converts: the process ends with the fault's code and leaves exactly one dump beside the
# executable, named by the version, whose exception stream names the faulting thread.
#   window_crash.sh VELTRANE_EXE WINDOW_PROBE_EXE LINUX_BIN_DIR PREFIX VERSION
set -euo pipefail
. "$(dirname "$0")/wine_gui.sh"
under_xvfb 1280x1024x24 "$@"
veltrane="$(realpath "$1")" probe="$(realpath "$2")" bin="$(realpath "$3")" prefix="$4"
version="$5"

gui_test_begin
wine_gui_setup "$prefix"
tag="${version//./_}"
# More audio than the worker converts while the test looks: it is busy when its fault comes.
"$bin/make_opus_fixture" "$work/long 01.opus" --channels 1 --seconds 600 --signal speech \
  --complexity 0 >/dev/null
long_files=("$work/long 01.opus")
for part in $(seq -w 2 20); do
  cp "$work/long 01.opus" "$work/long $part.opus"
  long_files+=("$work/long $part.opus")
done

for row in main worker; do
  app="$work/app-$row"
  mkdir -p "$app"
  cp "$veltrane" "$app/veltrane.exe"
  # Its decoding process, which it finds beside itself.
  cp "$(dirname "$veltrane")/veltrane-decoder.exe" "$app/"
  # No registration switch needed: the program registers itself and shows its window.
  "$wine" "$app/veltrane.exe" >"$work/$row.out" 2>&1 &
  pid=$!
  pids+=("$pid")
  probe wait 120 "window=visible" || fail "$row: no window"
  if [ "$row" = worker ]; then
    "$bin/drag_source" 20 700 "${long_files[@]}" >"$work/drag.out" 2>/dev/null &
    pids+=($!)
    drag_onto "$(veltrane_x_window)" $! || fail "no drag source window"
    probe wait 120 "cancel=visible" "range=0..600" || fail "the long files did not start"
  fi
  thread="$(probe fault "$row" | tr -d '\r')" || fail "$row: could not make the thread fault"
  wait_for 120 sh -c "! kill -0 $pid" || fail "$row: the program did not end after its fault"
  status=0
  wait "$pid" || status=$?
  # Wine hands the exit code on modulo 256: EXCEPTION_ACCESS_VIOLATION, 0xC0000005, gives 5.
  [ "$status" -eq 5 ] || fail "$row: exit status $status: $(cat "$work/$row.out")"
  dumps=("$app"/except*.dmp)
  [ "${#dumps[@]}" -eq 1 ] && [ -s "${dumps[0]}" ] || fail "$row: dumps: ${dumps[*]}"
  [[ "$(basename "${dumps[0]}")" =~ ^except[0-9]{8}_[0-9]{6}_${tag}\.dmp$ ]] ||
    fail "$row: dump name $(basename "${dumps[0]}")"
  probe dump "$(windows_path "${dumps[0]}")" "$thread" || fail "$row: the dump is not the fault's"
  # A debugger reads it too: the faulting thread is the selected one, stopped by the fault.
  lldb --batch -c "${dumps[0]}" -o "thread list" 2>/dev/null >"$work/$row.lldb" || true
  grep -q "^\* thread #[0-9]*: tid = $(printf '0x%04x' "$thread"), .*stop reason = Exception 0xc0000005" \
    "$work/$row.lldb" || fail "$row: lldb reads: $(cat "$work/$row.lldb")"
  echo "$row: one dump, $(basename "${dumps[0]}")"
done
echo "PASS"
