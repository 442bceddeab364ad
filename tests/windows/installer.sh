#!/bin/bash
# The MSI under Wine: built from the WiX source with wixl (scripts/package-windows.sh),
# `msiexec /i ... /qn` installs the programs (the window, ravelin and the decoding process) into
# Program Files with the Start-menu shortcut, the automation server's registration and the
# uninstall entry; the installed veltrane.exe serves a cscript client; `msiexec /x` removes every
# file and key again.
#   installer.sh BUILD_DIR ARCH WINDOW_PROBE_EXE CLIENT_JS PREFIX
set -euo pipefail
. "$(dirname "$0")/wine_gui.sh"
under_xvfb 1280x1024x24 "$@"
build="$(realpath "$1")" arch="$2" probe="$(realpath "$3")" client="$(realpath "$4")"
prefix="$5"
root="$(cd "$(dirname "$0")/../.." && pwd)"

gui_test_begin

msi="$("$root/scripts/package-windows.sh" "$build" "$arch" | tail -n 1)"
[ -s "$msi" ] || fail "no installer was built"
wine_gui_setup "$prefix"
msi_windows="$(windows_path "$msi")"

folder="$WINEPREFIX/drive_c/Program Files/Veltrane"
clsid='{8CF2546C-279E-456B-863B-296F31A2BCD6}'
libid='{6A6428D5-F1B5-46C3-9D0F-4F9324DC0DA5}'
iid='{1F1108C7-BF46-4A38-B1E8-33DAD4DE30D9}'
classes='HKLM\Software\Classes'
uninstall='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'
shortcuts() { find "$WINEPREFIX/drive_c" -name 'Veltrane.lnk' 2>/dev/null; }
uninstall_entry() { "$wine" reg query "$uninstall" /s 2>/dev/null | tr -d '\r' | grep -q 'DisplayName.*REG_SZ.*Veltrane$'; }

"$wine" msiexec /i "$msi_windows" /qn || fail "msiexec /i ended with status $?"
for program in veltrane.exe ravelin.exe veltrane-decoder.exe; do
  [ -s "$folder/$program" ] || fail "$program is not in Program Files"
done
[ -n "$(shortcuts)" ] || fail "no Start-menu shortcut"
[ "$(key_value "$classes\\Veltrane.Application\\CLSID")" = "$clsid" ] || fail "no program id"
[ "$(key_value "$classes\\CLSID\\$clsid\\LocalServer32")" = \
  '"C:\Program Files\Veltrane\veltrane.exe"' ] ||
  fail "local server: $(key_value "$classes\\CLSID\\$clsid\\LocalServer32")"
[ "$(key_value "$classes\\TypeLib\\$libid\\1.0\\409\\win64")" = \
  'C:\Program Files\Veltrane\veltrane.exe' ] || [ "$arch" != x64 ] || fail "no type library"
has_key "$classes\\Interface\\$iid" || fail "no dispatch interface"
uninstall_entry || fail "no uninstall entry"
# The installed ravelin runs.
"$wine" "$folder/ravelin.exe" -V >"$work/version" 2>&1 || fail "installed ravelin.exe: $(cat "$work/version")"

# The installed server answers a script client.
mkdir -p "$work/one"
"$wine" cscript //nologo "$(windows_path "$client")" "$(windows_path "$work/one")" \
  "$(windows_path "$probe")" >"$work/one.out" 2>&1 &
client_pid=$!
pids+=("$client_pid")
wait_for 120 test -e "$work/one/created" || fail "the client got no object: $(cat "$work/one.out")"
pgrep -f '^C:\\Program Files\\Veltrane\\veltrane\.exe -Embedding$' >/dev/null ||
  fail "the installed program does not serve: $(pgrep -af '^[A-Z]:\\' || true)"
touch "$work/one/release"
wait_for 60 programs_are 0 || fail "the installed program did not end on release"
touch "$work/one/end"
wait "$client_pid" || fail "the client ended with status $?: $(cat "$work/one.out")"

# A registration of the user's own, naming the installed program: the uninstall removes it too.
user_classes='HKCU\Software\Classes'
"$wine" "$folder/veltrane.exe" /RegserverPerUser || fail "/RegserverPerUser ended with status $?"
[ "$(key_value "$user_classes\\CLSID\\$clsid\\LocalServer32")" = \
  '"C:\Program Files\Veltrane\veltrane.exe"' ] || fail "no registration for the user"

"$wine" msiexec /x "$msi_windows" /qn /l*v "$(windows_path "$work/remove.log")" ||
  fail "msiexec /x ended with status $?: $(tr -d "\r\0" <"$work/remove.log" | grep -a -v "^Property" | tail -n 60)"
[ ! -e "$folder" ] || fail "left in Program Files: $(ls -A "$folder")"
[ -z "$(shortcuts)" ] || fail "the shortcut is still there"
for key in "Veltrane.Application" "CLSID\\$clsid" "TypeLib\\$libid" "Interface\\$iid"; do
  has_key "$classes\\$key" && fail "left $classes\\$key"
  has_key "$user_classes\\$key" && fail "left $user_classes\\$key"
done
uninstall_entry && fail "the uninstall entry is still there"
echo "PASS"
