#!/bin/bash
# Runs a command on a private Xvfb server of its own and returns the command's status.
#
#   with_xvfb.sh WIDTHxHEIGHTxDEPTH COMMAND [ARGUMENT...]
#
# The server picks a free display itself (-displayfd): picking one from the lock files, as
# `xvfb-run -a` does, races with tests started at the same moment, and the loser's programs then
# cannot open the display.
set -euo pipefail
screen="$1"
shift
runtime="$(mktemp -d)"
exec 3>"$runtime/display"
# -noreset: the server stays as it is when its last client goes, so that the next one to
# connect never meets it in the middle of a reset.
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset >"$runtime/xvfb.log" 2>&1 &
server=$!
exec 3>&-
cleanup() {
  kill "$server" 2>/dev/null || true
  wait "$server" 2>/dev/null || true
  rm -rf "$runtime"
}
trap cleanup EXIT
# The server writes its display number once it accepts connections.
for _ in $(seq 1 1500); do
  [ -s "$runtime/display" ] && grep -q '^[0-9][0-9]*$' "$runtime/display" && break
  kill -0 "$server" 2>/dev/null || break
  sleep 0.02
done
grep -q '^[0-9][0-9]*$' "$runtime/display" 2>/dev/null ||
  { echo "with_xvfb.sh: Xvfb did not start:" >&2; cat "$runtime/xvfb.log" >&2; exit 1; }
export DISPLAY=":$(cat "$runtime/display")"
unset XAUTHORITY
status=0
"$@" || status=$?
if [ "$status" != 0 ] && [ -s "$runtime/xvfb.log" ]; then
  echo "--- Xvfb on $DISPLAY said:" >&2
  cat "$runtime/xvfb.log" >&2
fi
exit "$status"
