#!/bin/bash
# The COM local server under Wine, with real clients: Wine's cscript running JScript.
#  - /regserver and /unregserver (and the per-user forms) write and remove the registry keys,
#    seen with `wine reg query` before and after, and end without a window;
#  - a plain start registers for this user only, and only when no registration names a program
#    that exists: the installer's (the machine's) stays as it is, a stale one is mended per user;
#  - a client's new ActiveXObject("Veltrane.Application") starts the program with -Embedding;
#    the object keeps it alive while OK and the close box only hide the window; releasing the
#    object ends the program;
#  - two clients at once get two programs;
#  - one client holding two or three objects of one program, released in every order, with OK
#    pressed between: the program keeps serving the objects still held and ends, without a
#    fault, once the last goes; a program that a client started but asked no object of ends on
#    its own.
#   automation.sh VELTRANE_EXE WINDOW_PROBE_EXE CLIENT_JS PREFIX OBJECTS_CLIENT_EXE
set -euo pipefail
. "$(dirname "$0")/wine_gui.sh"
under_xvfb 1280x1024x24 "$@"
veltrane="$(realpath "$1")" probe="$(realpath "$2")" client="$(realpath "$3")" prefix="$4"
objects="$(realpath "$5")"

gui_test_begin
on_fail() {
  pgrep -af '^[A-Z]:\\' || true
  ls "$work"/one "$work"/two "$work"/objects-* 2>/dev/null || true
  cat "$work"/*.out 2>/dev/null || true
}

wine_gui_setup "$prefix"
# The program from a folder of its own, so that its registered path is known.
mkdir -p "$work/app"
cp "$veltrane" "$work/app/veltrane.exe"
exe="$work/app/veltrane.exe"
exe_windows="$(windows_path "$exe")"

# This run's own programs, by their path (this run's folder): another copy of the suite on the
# machine runs programs of its own. `embedded_programs` counts those the bus started.
own_programs() { pgrep -af '^[A-Z]:\\' | cut -d' ' -f2- | grep -iF -- "$exe_windows" || true; }
embedded_programs() { own_programs | grep -cixF -- "$exe_windows -Embedding" || true; }
no_program_left() { [ -z "$(own_programs)" ]; }

clsid='{8CF2546C-279E-456B-863B-296F31A2BCD6}'
libid='{6A6428D5-F1B5-46C3-9D0F-4F9324DC0DA5}'
machine='HKLM\Software\Classes'
user='HKCU\Software\Classes'

# Registration switches: each ends at once, without a window.
for root in "$machine" "$user"; do
  has_key "$root\\Veltrane.Application" && fail "registered before any switch under $root"
done
registration_row() {  # SWITCH ROOT OTHER_ROOT UNREGISTER_SWITCH
  local switch="$1" root="$2" other="$3" unswitch="$4"
  "$wine" "$exe" "$switch" || fail "$switch ended with status $?"
  [ "$(key_value "$root\\Veltrane.Application\\CLSID")" = "$clsid" ] ||
    fail "$switch: no program id under $root"
  [ "$(key_value "$root\\CLSID\\$clsid\\LocalServer32")" = "\"$exe_windows\"" ] ||
    fail "$switch: local server is $(key_value "$root\\CLSID\\$clsid\\LocalServer32")"
  [ "$(key_value "$root\\CLSID\\$clsid\\ProgID")" = "Veltrane.Application" ] ||
    fail "$switch: no ProgID under $root"
  has_key "$root\\TypeLib\\$libid\\1.0" || fail "$switch: no type library under $root"
  has_key "$other\\Veltrane.Application" && fail "$switch also wrote under $other"
  [ "$(probe count)" = 0 ] || fail "$switch showed a window"
  "$wine" "$exe" "$unswitch" || fail "$unswitch ended with status $?"
  for key in "Veltrane.Application" "CLSID\\$clsid" "TypeLib\\$libid"; do
    has_key "$root\\$key" && fail "$unswitch left $root\\$key"
  done
  return 0
}
registration_row /regserver "$machine" "$user" /unregserver
registration_row -Register "$machine" "$user" -Unregister
registration_row /RegserverPerUser "$user" "$machine" /UnregserverPerUser
registration_row /registerperuser "$user" "$machine" /unregisterperuser

# A plain start, then Cancel: what it left in the registry is then looked at.
plain_start() {  # ROW
  "$wine" "$exe" >"$work/plain-$1.out" 2>&1 &
  local pid=$!
  pids+=("$pid")
  probe wait 60 "window=visible" || fail "plain start, $1: no window"
  probe command cancel || fail "plain start, $1: Cancel could not be sent"
  probe gone 60 || fail "plain start, $1: the window did not end"
  wait "$pid" || fail "plain start, $1: ended with status $?: $(cat "$work/plain-$1.out")"
}
machine_registration() {  # LOCAL_SERVER: as an installer writes it, naming another program
  "$wine" reg add "$machine\\Veltrane.Application\\CLSID" /ve /d "$clsid" /f >/dev/null 2>&1
  "$wine" reg add "$machine\\CLSID\\$clsid\\LocalServer32" /ve /d "$1" /f >/dev/null 2>&1
  [ "$(key_value "$machine\\CLSID\\$clsid\\LocalServer32")" = "$1" ] ||
    fail "could not write the machine's registration"
}
# Nothing registered: this user's registration, naming this copy.
plain_start missing
[ "$(key_value "$user\\CLSID\\$clsid\\LocalServer32")" = "\"$exe_windows\"" ] ||
  fail "plain start, missing: local server is $(key_value "$user\\CLSID\\$clsid\\LocalServer32")"
has_key "$machine\\Veltrane.Application" && fail "plain start, missing: wrote the machine's"
# Then registered for the machine and unregistered: no registration is left, the user's that the
# plain start wrote included.
"$wine" "$exe" /regserver || fail "/regserver ended with status $?"
"$wine" "$exe" /unregserver || fail "/unregserver ended with status $?"
for root in "$machine" "$user"; do
  for key in "Veltrane.Application" "CLSID\\$clsid" "TypeLib\\$libid"; do
    has_key "$root\\$key" && fail "plain start, /regserver, /unregserver: left $root\\$key"
  done
done
# The installer's, naming a program that exists: left as it is, nothing written for the user.
installed='C:\windows\system32\notepad.exe'
[ -e "$WINEPREFIX/drive_c/windows/system32/notepad.exe" ] || fail "no notepad.exe to name"
machine_registration "$installed"
plain_start installed
[ "$(key_value "$machine\\CLSID\\$clsid\\LocalServer32")" = "$installed" ] ||
  fail "plain start repointed the installed registration at $(key_value "$machine\\CLSID\\$clsid\\LocalServer32")"
has_key "$user\\Veltrane.Application" && fail "plain start, installed: wrote the user's"
# A registration naming a program gone: mended for this user, the machine's left alone.
machine_registration 'C:\gone\veltrane.exe'
plain_start stale
[ "$(key_value "$machine\\CLSID\\$clsid\\LocalServer32")" = 'C:\gone\veltrane.exe' ] ||
  fail "plain start, stale: changed the machine's registration"
[ "$(key_value "$user\\CLSID\\$clsid\\LocalServer32")" = "\"$exe_windows\"" ] ||
  fail "plain start, stale: not mended for the user"
"$wine" "$exe" /unregserverperuser || fail "/unregserverperuser ended with status $?"
"$wine" reg delete "$machine\\Veltrane.Application" /f >/dev/null 2>&1
"$wine" reg delete "$machine\\CLSID\\$clsid" /f >/dev/null 2>&1
for root in "$machine" "$user"; do
  has_key "$root\\Veltrane.Application" && fail "the plain starts' rows left $root registered"
done

# Automation: the server must be registered for the client to find it.
"$wine" "$exe" /regserver || fail "/regserver ended with status $?"
mkdir -p "$work/one" "$work/two"
"$wine" cscript //nologo "$(windows_path "$client")" "$(windows_path "$work/one")" "$(windows_path "$probe")" \
  >"$work/one.out" 2>&1 &
pids+=($!)
client_one=$!
wait_for 120 test -e "$work/one/created" || fail "the client did not get its object: $(cat "$work/one.out")"
probe wait 60 "window=visible" || fail "no window for the client"
# Wine shows a program's Windows command line as its process's.
[ "$(embedded_programs)" = 1 ] ||
  fail "not started with -Embedding: $(pgrep -af '^[A-Z]:\\')"
# Attached to the object, OK and the close box only hide the window.
probe command ok
probe wait 30 "window=hidden" || fail "OK did not hide the window"
probe command close
sleep 1
[ "$(probe count)" = 1 ] || fail "the close box ended the program while the object was held"
probe wait 5 "window=hidden" || fail "the window came back"
# A second client, meanwhile: a program of its own.
"$wine" cscript //nologo "$(windows_path "$client")" "$(windows_path "$work/two")" "$(windows_path "$probe")" \
  >"$work/two.out" 2>&1 &
pids+=($!)
client_two=$!
wait_for 120 test -e "$work/two/created" || fail "the second client did not get its object"
wait_for 30 programs_are 2 || fail "two clients, $(probe count) programs"
[ "$(embedded_programs)" = 2 ] ||
  fail "two clients share one program"

# Releasing the first object ends the first program (the hidden one); the second stays.
touch "$work/one/release"
wait_for 30 test -e "$work/one/released" || fail "the first client did not release its object"
wait_for 60 programs_are 1 || fail "releasing the object did not end its program"
probe wait 5 "window=visible" || fail "the second program's window is not the one left"
touch "$work/one/end"
wait "$client_one" || fail "the first client ended with status $?: $(cat "$work/one.out")"

touch "$work/two/release"
wait_for 60 programs_are 0 || fail "the second program did not end"
touch "$work/two/end"
wait "$client_two" || fail "the second client ended with status $?: $(cat "$work/two.out")"
wait_for 30 no_program_left || fail "a program is still running: $(own_programs)"

# Several objects of one program. OK before and between the releases only hides the window: the
# objects still held keep being served (the client calls each before and after every release),
# and the last release ends the program without a fault (no dump beside it).
objects_row() {  # ORDER: the objects' numbers in the order of their release; 0 for none
  local order="$1" folder="$work/objects-$1" k last
  mkdir -p "$folder"
  "$wine" "$objects" "$(windows_path "$folder")" "$order" >"$work/objects-$order.out" 2>&1 &
  local client_pid=$!
  pids+=("$client_pid")
  wait_for 120 test -e "$folder/created" ||
    fail "$order: the client got no objects: $(cat "$work/objects-$order.out")"
  [ "$(embedded_programs)" = 1 ] ||
    fail "$order: not one program for the objects"
  if [ "$order" = 0 ]; then
    # Nothing will ever release this program: it ends on its own.
    wait_for 60 no_program_left || fail "0: a program without objects stayed"
  else
    probe wait 60 "window=visible" || fail "$order: no window"
    last="${order: -1}"
    for k in $(echo "$order" | grep -o .); do
      probe command ok
      probe wait 30 "window=hidden" || fail "$order: OK did not hide the window"
      touch "$folder/release-$k"
      if [ "$k" != "$last" ]; then
        wait_for 60 test -e "$folder/released-$k" ||
          fail "$order: after releasing $k: $(cat "$work/objects-$order.out")"
      fi
    done
    wait_for 60 no_program_left || fail "$order: the last release did not end the program"
  fi
  wait "$client_pid" || fail "$order: the client ended with status $?: $(cat "$work/objects-$order.out")"
  [ -z "$(ls "$work/app" | grep -i '\.dmp$')" ] || fail "$order: a fault: $(ls "$work/app")"
  echo "objects $order: served while held, ended with the last"
}
for order in 0 12 21 231 312; do objects_row "$order"; done
echo "PASS"
