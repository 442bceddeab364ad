#!/bin/sh
# Runs a Windows program under 32-bit Wine in the given prefix, made on first use. CTest's
# emulator for the Windows build.   wine_run.sh PREFIX PROGRAM [ARGUMENTS...]
set -e
prefix="$1"
shift
export WINEPREFIX="$prefix" WINEARCH=win32 WINEDEBUG=-all
if [ ! -e "$prefix/.ready" ]; then
  mkdir -p "$(dirname "$prefix")"
  # One maker at a time; the others wait and then find it ready.
  (
    flock 9
    if [ ! -e "$prefix/.ready" ]; then
      rm -rf "$prefix"
      wineboot -i >/dev/null 2>&1
      wineserver -w
      touch "$prefix/.ready"
    fi
  ) 9>"$prefix.lock"
fi
exec wine "$@"
