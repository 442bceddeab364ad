#!/bin/bash
# A screen reader's view of the window, on a real X server with the real accessibility bus: an
# AT-SPI client (accessibility_client.py) finds the window, reads the progress bar and the status
# line while a file named on the command line converts, hears the status line change, and
# presses OK through its action, which must end the program.
#
#   accessibility_e2e.sh BIN_DIR
#
# Run it inside a private session bus under Xvfb
# (dbus-run-session -- tests/support/with_xvfb.sh ...).
set -euo pipefail
bin="$1"
here="$(cd "$(dirname "$0")" && pwd)"

. "$(dirname "$0")/e2e_common.sh"
e2e_begin
on_fail() { [ -s "$work/veltrane.err" ] && cat "$work/veltrane.err"; }

# The accessibility bus of this private session; the toolkit finds it through the session bus.
/usr/libexec/at-spi-bus-launcher --launch-immediately &
pids+=($!)

# The first long enough for the client to watch it converting (seconds on a free machine); the
# second begins while the client listens, so its name must be heard.
long="$work/Lecture recording.opus"
"$bin/make_opus_fixture" "$long" --channels 1 --seconds 900 --signal speech --complexity 0
short="$work/Short note.opus"
"$bin/make_opus_fixture" "$short" --channels 1 --seconds 1 --complexity 0

# The client listens first, so that the program's bridge knows of it from its start.
/usr/bin/python3 "$here/accessibility_client.py" "$work/veltrane.pid" \
  "Lecture recording.opus (1 of 2)" "Short note.opus (2 of 2)" >"$work/client.out" &
client_pid=$!
pids+=("$client_pid")
client_ready() { grep -qx listening "$work/client.out" || ! kill -0 "$client_pid" 2>/dev/null; }
wait_for 60 client_ready
grep -qx listening "$work/client.out" || { cat "$work/client.out" >&2; fail "the client did not start"; }

XDG_DATA_HOME="$work/data" QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1 \
  "$bin/veltrane" "$long" "$short" 2>"$work/veltrane.err" &
veltrane_pid=$!
pids+=("$veltrane_pid")
echo "$veltrane_pid" >"$work/veltrane.pid.new"
mv "$work/veltrane.pid.new" "$work/veltrane.pid"

client_status=0
wait "$client_pid" || client_status=$?
cat "$work/client.out"
[ "$client_status" = 0 ] || fail "the accessibility client did not get through"

# OK ends the program at once.
wait_for 10 sh -c "! kill -0 $veltrane_pid" || fail "OK pressed through its action did not end veltrane"
wait "$veltrane_pid" || fail "veltrane ended with status $?"
[ -s "$work/Lecture recording.wav" ] && [ -s "$work/Short note.wav" ] || fail "WAVs missing"
echo "accessibility checked"
