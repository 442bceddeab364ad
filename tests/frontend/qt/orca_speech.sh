#!/bin/bash
# What a blind user hears: the Orca screen reader itself listens to the window while two batches
# convert, one that converts whole and one with a damaged file. Orca must speak each batch's last
# word; its debug log holds every utterance as a line "SPEECH OUTPUT: '...'", and the utterances
# of each batch are printed as the transcript.
#
#   orca_speech.sh BIN_DIR
#
# Run it inside a private session bus under Xvfb
# (dbus-run-session -- tests/support/with_xvfb.sh ...). Exits 77 (skipped) when Orca is missing.
set -euo pipefail
bin="$(cd "$1" && pwd)"

if ! command -v orca >/dev/null 2>&1; then
  echo "SKIP: the orca screen reader is not installed (Debian packages orca, speech-dispatcher)"
  exit 77
fi

work="$(mktemp -d)"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  # Orca starts speech-dispatcher, which outlives it: end the one of this test's own folder.
  if [ -f "${XDG_RUNTIME_DIR:-$work}/speech-dispatcher/pid/speech-dispatcher.pid" ]; then
    kill "$(cat "${XDG_RUNTIME_DIR:-$work}/speech-dispatcher/pid/speech-dispatcher.pid")" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM
fail() {
  echo "FAIL: $*" >&2
  [ -f "$work/state" ] && { echo "--- window state:" >&2; cat "$work/state" >&2; }
  [ -f "$work/veltrane.err" ] && { echo "--- veltrane's stderr:" >&2; cat "$work/veltrane.err" >&2; }
  if [ -f "$work/orca.log" ]; then
    echo "--- everything Orca spoke:" >&2
    grep -a "SPEECH OUTPUT:" "$work/orca.log" >&2 || true
    echo "--- the end of Orca's log:" >&2
    tail -n 60 "$work/orca.log" >&2
  fi
  if [ -f "${XDG_RUNTIME_DIR:-$work}/speech-dispatcher/log/speech-dispatcher.log" ]; then
    echo "--- the end of speech-dispatcher's log:" >&2
    tail -n 20 "${XDG_RUNTIME_DIR:-$work}/speech-dispatcher/log/speech-dispatcher.log" >&2
  fi
  exit 1
}
. "$(dirname "$0")/../../support/wait_for.sh"

# A home of its own: Orca's settings, and speech-dispatcher's sound going nowhere at once.
export HOME="$work/home"
export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share" \
  XDG_CACHE_HOME="$HOME/.cache" XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"
mkdir -m 700 "$XDG_RUNTIME_DIR"
printf 'pcm.!default { type null }\n' >"$HOME/.asoundrc"
# Speech through ALSA (into the null device above): the system's choice, a sound server, is not
# running here, and speech-dispatcher then leaves Orca waiting for the end of every utterance.
mkdir -p "$XDG_CONFIG_HOME/speech-dispatcher"
cat >"$XDG_CONFIG_HOME/speech-dispatcher/speechd.conf" <<'CONF'
LogLevel 3
LogDir "default"
AudioOutputMethod "alsa"
AddModule "espeak-ng" "sd_espeak-ng" "espeak-ng.conf"
DefaultModule espeak-ng
CONF

# The accessibility bus of this private session.
/usr/libexec/at-spi-bus-launcher --launch-immediately &
pids+=($!)

# Another Orca of this user (a developer's own screen reader) would make this one refuse to start,
# and ending it is not this test's business.
if pgrep -u "$(id -u)" -x orca >/dev/null 2>&1; then
  echo "SKIP: another Orca of this user is running"
  exit 77
fi
# Orca's debug file is written through a buffer that empties only when full, unless it is a
# terminal: given one (script's), every line reaches the log as it is written. Started through
# /usr/bin/python3, this Orca is not seen by others' start (which ends every process named orca), nor do
# two runs of this test see each other.
script --quiet --flush \
  --command "exec /usr/bin/python3 /usr/bin/orca --debug-file=/dev/tty" "$work/orca.log" \
  </dev/null >"$work/orca.out" 2>&1 &
script_pid=$!
pids+=("$script_pid")
orca_started() { pgrep -P "$script_pid" >/dev/null; }
wait_for 60 orca_started || fail "Orca did not start"
orca_pid="$(pgrep -P "$script_pid")"
# Ended before its terminal goes.
pids=("$orca_pid" "${pids[@]}")
orca_listens() { grep -aq "ORCA: Starting registry" "$work/orca.log"; }
wait_for 120 orca_listens || { cat "$work/orca.out" >&2; fail "Orca did not start"; }

mkdir "$work/in"
"$bin/make_opus_fixture" "$work/in/Morning walk.opus" --channels 1 --seconds 3 --complexity 0
# Long enough to convert for seconds: its name stays on the line while Orca speaks it.
"$bin/make_opus_fixture" "$work/in/Lecture.opus" --channels 1 --seconds 900 --signal speech \
  --complexity 0
head -c 3000 /dev/zero | tr '\0' 'x' >"$work/in/Broken note.opus"

state_has() { grep -qxF "$1" "$work/state"; }
# Orca's utterances since line $1 of its log.
spoken_since() { tail -n "+$1" "$work/orca.log" | grep -a "SPEECH OUTPUT:" || true; }
said_since() { spoken_since "$1" | grep -qF -- "$2"; }

# One batch: veltrane started with FILES; the window must show LAST_WORD, and Orca speak it and
# every text in the list SPOKEN ("a|b", or empty).
batch() {
  local title="$1" last_word="$2" spoken="$3"
  shift 3
  local from
  from=$(($(wc -l <"$work/orca.log") + 1))
  rm -f "$work/state"
  XDG_DATA_HOME="$work/data" QT_ACCESSIBILITY=1 VELTRANE_WINDOW_STATE="$work/state" \
    "$bin/veltrane" "$@" 2>"$work/veltrane.err" &
  local veltrane_pid=$!
  pids+=("$veltrane_pid")
  wait_for 120 state_has "status=$last_word" || fail "$title: the window never said '$last_word'"
  # Orca works through its events in its own time; a loaded machine may keep it long.
  wait_for 300 said_since "$from" "$last_word" || fail "$title: Orca did not speak '$last_word'"
  local text texts=()
  IFS='|' read -r -a texts <<<"$spoken"
  for text in "${texts[@]}"; do
    said_since "$from" "$text" || fail "$title: Orca did not speak '$text'"
  done
  echo "--- what Orca spoke, $title:"
  spoken_since "$from"
  kill -TERM "$veltrane_pid"
  wait "$veltrane_pid" 2>/dev/null || true
}

batch "a batch that converts whole" "Conversion Complete." "Lecture.opus (2 of 2)" \
  "$work/in/Morning walk.opus" "$work/in/Lecture.opus"
batch "a batch with a damaged file" "1 of 2 files could not be converted." "" \
  "$work/in/Morning walk.opus" "$work/in/Broken note.opus"
echo "Orca spoke the last word of both batches"
