#!/bin/bash
# What the desktop learns of a batch, with real components on a real X server: the launcher-entry
# progress on the session bus and its clearing, and the one notification at the end of a long
# batch when the window is not the active one, through a real notification server (dunst).
#
#   desktop_e2e.sh BIN_DIR CASE
#
# CASE: inactive (another window has the focus: one notification, and activating it raises the
# window), failed (the same with a damaged file first: the entry is urgent, the notification
# counts the failure), active (the window has the focus: no notification), no-server (no
# notification server on the bus: the batch ends all the same), rising (a batch of several files:
# the entry's progress is the whole batch's, rising once from the first file to the last, never
# back), hidden (started for automation and held by a client, the window is closed while the
# batch runs: it only hides, and stays hidden: no notification offers it back). Needs DISPLAY (run it under
# tests/support/with_xvfb.sh). Runs itself on a private session bus of its own whose only
# service folder is this run's, so no notification server is started behind the test's back.
#
# The batch is a long file, and veltrane is held (SIGSTOP) until the batch is several seconds old
# once the focus is where the row wants it: the batch is long on any machine, and the test waits
# on what it sees, not on the clock.
set -euo pipefail
bin="$1"
case_name="$2"
here="$(cd "$(dirname "$0")" && pwd)"

if [ -z "${DESKTOP_E2E_WORK:-}" ]; then
  work="$(mktemp -d)"
  trap 'rm -rf "$work"' EXIT
  mkdir -p "$work/services"
  cat >"$work/session.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=$work</listen>
  <auth>EXTERNAL</auth>
  <servicedir>$work/services</servicedir>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
  DESKTOP_E2E_WORK="$work" dbus-run-session --config-file="$work/session.conf" -- "$0" "$@"
  exit $?
fi
work="$DESKTOP_E2E_WORK"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
}
trap cleanup EXIT

fail() {
  echo "FAIL ($case_name): $*" >&2
  [ -f "$work/state" ] && { echo "--- window state:" >&2; cat "$work/state" >&2; }
  [ -s "$work/veltrane.err" ] && { echo "--- veltrane's messages:" >&2; cat "$work/veltrane.err" >&2; }
  [ -n "${DESKTOP_E2E_KEEP:-}" ] && cp "$work/bus.log" "$DESKTOP_E2E_KEEP"
  [ -f "$work/bus.log" ] && { echo "--- launcher entry:" >&2; "$here/bus_log.py" updates "$work/bus.log" >&2; }
  exit 1
}

. "$here/../../support/wait_for.sh"

bus_log() { "$here/bus_log.py" "$1" "$work/bus.log"; }
state_has() { grep -qxF "$1" "$work/state"; }
window_of() { xdotool search --all --onlyvisible --pid "$1" 2>/dev/null | head -n 1; }
has_window() { [ -n "$(window_of "$1")" ]; }
# xwininfo lists the screen's top-level windows top-most first.
stacked_above() {
  local order
  order="$(xwininfo -root -children | grep -oE "$(printf '0x%x|0x%x' "$1" "$2")" | head -n 1)"
  [ "$order" = "$(printf '0x%x' "$1")" ]
}
focus_is() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; }
# grep reads to the end (no -q): a reader that left early would break the log's pipe.
progress_shown() { bus_log updates | grep '^application://veltrane.desktop [0-9.e+-]* true ' >/dev/null; }
last_update_clears() { bus_log updates | tail -n 1 | grep -q '^application://veltrane.desktop [0-9.e+-]* false false$'; }
has_marker() { bus_log markers | grep -x "$1" >/dev/null; }
notified() { [ -n "$(bus_log notifies)" ]; }
displayed_by_server() { [ "$(dunstctl count displayed)" -ge 1 ]; }

# veltrane's unique name on the bus.
veltrane_bus_name() {
  local name
  for name in $(dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.ListNames | grep -o '":[0-9.]*"' | tr -d '"'); do
    if dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
      org.freedesktop.DBus.GetConnectionUnixProcessID "string:$name" 2>/dev/null |
      grep -qw "uint32 $veltrane_pid"; then
      echo "$name"
      return 0
    fi
  done
  return 1
}

# Every message on the bus that the test looks at, as the bus routes them.
dbus-monitor --session "interface='com.canonical.Unity.LauncherEntry'" \
  "interface='org.freedesktop.Notifications'" "type='error'" "interface='org.veltrane.Test'" \
  >"$work/bus.log" 2>/dev/null &
pids+=($!)
# The monitor listens only once it has told the bus so: the marker is sent until it is seen.
marker_seen() {
  dbus-send --session --type=signal / org.veltrane.Test.MonitorReady
  sleep 0.1
  has_marker MonitorReady
}
wait_for 20 marker_seen || fail "the bus monitor did not start"

if [ "$case_name" != no-server ]; then
  # The run's own configuration: notifications stay until acted on, however slow the machine.
  mkdir -p "$work/config/dunst"
  printf '[urgency_low]\ntimeout = 0\n[urgency_normal]\ntimeout = 0\n[urgency_critical]\ntimeout = 0\n' \
    >"$work/config/dunst/dunstrc"
  HOME="$work" XDG_CONFIG_HOME="$work/config" dunst >"$work/dunst.log" 2>&1 &
  pids+=($!)
  wait_for 20 dbus-send --session --print-reply --dest=org.freedesktop.Notifications \
    /org/freedesktop/Notifications org.freedesktop.Notifications.GetServerInformation ||
    fail "the notification server did not start"
fi

mkdir -p "$work/in"
seconds=1800
[ "$case_name" = rising ] && seconds=600
# Long enough that the batch outlasts a close request sent again on a loaded machine.
[ "$case_name" = hidden ] && seconds=3600
"$bin/make_opus_fixture" "$work/in/first.opus" --channels 1 --seconds "$seconds" --complexity 0
"$bin/make_opus_fixture" "$work/source.opus" --channels 1 --seconds 2 --complexity 0
files=("$work/in/first.opus")
if [ "$case_name" = rising ]; then
  # Each file long enough for several of the window's ticks.
  for file_name in second third fourth; do
    "$bin/make_opus_fixture" "$work/in/$file_name.opus" --channels 1 --seconds 600 --complexity 0
  done
  files+=("$work/in/second.opus" "$work/in/third.opus" "$work/in/fourth.opus")
fi
if [ "$case_name" = failed ]; then
  head -c 3000 /dev/zero | tr '\0' 'x' >"$work/in/damaged.opus"
  files=("$work/in/damaged.opus" "${files[@]}")
fi

# Another window, to take the focus away from veltrane's.
"$bin/drag_source" 20 20 "$work/source.opus" >/dev/null 2>&1 &
other_pid=$!
pids+=("$other_pid")
wait_for 30 has_window "$other_pid" || fail "the other window did not appear"
other="$(window_of "$other_pid")"

switches=()
[ "$case_name" = hidden ] && switches=(-Automation)
XDG_DATA_HOME="$work/data" VELTRANE_WINDOW_STATE="$work/state" \
  "$bin/veltrane" "${switches[@]}" -- "${files[@]}" 2>"$work/veltrane.err" &
veltrane_pid=$!
pids+=("$veltrane_pid")
wait_for 30 has_window "$veltrane_pid" || fail "the veltrane window did not appear"
window="$(window_of "$veltrane_pid")"
batch_began=$SECONDS
# Within the seconds that a program started for automation waits for its client.
if [ "$case_name" = hidden ]; then
  # A client holds the window's object, then the window is closed the way a close box does.
  mkfifo "$work/client.in"
  "$bin/automation_client" <"$work/client.in" >"$work/client.out" 2>&1 &
  pids+=($!)
  exec 3>"$work/client.in"
  name="$(veltrane_bus_name)" || fail "veltrane is not on the bus"
  echo "create-on $name" >&3
  created() { grep -q '^created ' "$work/client.out"; }
  wait_for 30 created || fail "no object for the client: $(cat "$work/client.out")"
  # The decoding process is held while the window is closed, so the batch cannot end before the
  # close request arrives, however busy the machine (it decodes beside the window's process).
  decoding_process() { decoder_pid="$(pgrep -P "$veltrane_pid" -f veltrane-decoder | head -1)"; }
  wait_for 30 decoding_process || fail "no decoding process"
  kill -STOP "$decoder_pid"
  # Sent again while it has not arrived: on a loaded machine the first can come before the new
  # window takes close requests, and a close request to a hidden window only hides it again.
  for attempt in 1 2 3 4 5; do
    "$bin/close_window" "$window" || fail "the close request was not sent"
    wait_for 6 state_has "window=hidden" && break
    [ "$attempt" -lt 5 ] || fail "the close request did not hide the window"
  done
  kill -CONT "$decoder_pid"
fi

wait_for 60 progress_shown || fail "no launcher-entry progress during the batch"
if [ "$case_name" = active ]; then
  xdotool windowfocus --sync "$window"
  wait_for 20 focus_is "$window" || fail "the window did not get the focus"
elif [ "$case_name" != hidden ]; then
  xdotool windowraise "$other"
  xdotool windowfocus --sync "$other"
  wait_for 20 focus_is "$other" || fail "the other window did not get the focus"
  wait_for 20 stacked_above "$other" "$window" || fail "the other window is not on top"
fi
# The batch is held until it is several seconds old: a long batch on any machine.
kill -STOP "$veltrane_pid"
while [ $((SECONDS - batch_began)) -lt 6 ]; do sleep 0.2; done
kill -CONT "$veltrane_pid"
last_word="Conversion Complete."
[ "$case_name" = failed ] && last_word="1 of 2 files could not be converted."
wait_for 60 state_has "status=$last_word" || fail "the batch did not end"
[ -s "$work/in/first.wav" ] || fail "the first file was not converted"
wait_for 20 last_update_clears || fail "the launcher entry was not cleared at the end"

# Whatever veltrane sent before it answers this was routed before the answer, and the monitor
# sees the marker after both.
[ -n "${name:-}" ] || name="$(veltrane_bus_name)" || fail "veltrane is not on the bus"
settle() {
  dbus-send --session --print-reply --dest="$name" / org.freedesktop.DBus.Peer.Ping >/dev/null ||
    fail "veltrane did not answer on the bus"
  dbus-send --session --type=signal / "org.veltrane.Test.$1"
  wait_for 20 has_marker "$1" || fail "the bus monitor lost the marker $1"
}

case "$case_name" in
  inactive | failed)
    if [ "$case_name" = failed ]; then
      bus_log updates | grep '^application://veltrane.desktop [0-9.e+-]* true true$' >/dev/null ||
        fail "the entry was not urgent after a file failed"
    else
      ! bus_log updates | grep ' true$' >/dev/null || fail "the entry was urgent without a failure"
    fi
    wait_for 20 notified || fail "no notification at the end of a long batch"
    wait_for 20 displayed_by_server || fail "the notification server shows nothing"
    settle Settled
    [ "$(bus_log notifies)" = "$last_word" ] ||
      fail "not one notification with the last word: $(bus_log notifies | tr '\n' '|')"
    # Activating the notification brings veltrane's window to the top. (Without a window manager
    # the X server refuses the focus to a program that was not the last to get an event: no
    # check of the focus here.)
    dunstctl action 0
    wait_for 20 stacked_above "$window" "$other" ||
      fail "activating the notification did not raise the window"
    ;;
  active)
    settle Settled
    [ -z "$(bus_log notifies)" ] || fail "a notification although the window was active"
    ;;
  rising)
    settle Settled
    ! bus_log updates | grep ' true$' >/dev/null || fail "the entry was urgent without a failure"
    # The shown values, in order: never back, from the first file's share to past the third
    # file's start, over several files.
    progress="$(bus_log updates | awk '$3 == "true" { print $2 }')"
    awk 'NR > 1 && $1 + 0 < last + 0 { exit 1 } { last = $1 }' <<<"$progress" ||
      fail "the entry's progress went back: $(tr '\n' ' ' <<<"$progress")"
    awk 'NR == 1 && $1 + 0 >= 0.25 { exit 1 }' <<<"$progress" ||
      fail "the entry began past the first file: $(tr '\n' ' ' <<<"$progress")"
    [ "$(awk '$1 + 0 > 0.75' <<<"$progress" | wc -l)" -ge 1 ] ||
      fail "the entry never reached the last file: $(tr '\n' ' ' <<<"$progress")"
    [ "$(sort -u <<<"$progress" | wc -l)" -ge 4 ] ||
      fail "too few steps to tell: $(tr '\n' ' ' <<<"$progress")"
    ;;
  hidden)
    settle Settled
    [ -z "$(bus_log notifies)" ] || fail "a notification offered the hidden window back"
    state_has "window=hidden" || fail "the hidden window came back"
    # The client leaves; the program ends with it.
    exec 3>&-
    wait_for 30 sh -c "! kill -0 $veltrane_pid" || fail "the program did not end with its client"
    ;;
  no-server)
    # The call went out and the bus answered that nobody serves it; the window had its last word
    # without waiting for that answer, and still answers.
    wait_for 20 notified || fail "no notification was even tried"
    settle Settled
    bus_log errors | grep -x org.freedesktop.DBus.Error.ServiceUnknown >/dev/null ||
      fail "the bus did not refuse the notification"
    ;;
  *) fail "unknown case" ;;
esac
echo "ok: $case_name"
