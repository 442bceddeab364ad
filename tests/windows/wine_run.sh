#!/bin/sh
# Runs a Windows program under Wine in the given prefix, made on first use. CTest's emulator for
# the Windows builds.   wine_run.sh ARCH PREFIX KEEPER PROGRAM [ARGUMENTS...]
# ARCH is win64 (64-bit Wine, x86_64 programs) or win32 (32-bit Wine, i686 programs); each has a
# prefix of its own. The loader is named outright: Debian's `wine` starts the 32-bit one whenever
# it is installed, whatever the prefix. KEEPER is wine_keeper.exe (see there), started with the
# prefix; the run's last test ends it with the prefix's server (`wineserver -k`).
set -e
arch="$1" prefix="$2" keeper="$3"
shift 3
case "$arch" in
  win64) loader=/usr/lib/wine/wine64 ;;
  win32) loader=/usr/lib/wine/wine ;;
  *) echo "wine_run.sh: unknown architecture '$arch' (win64 or win32)" >&2; exit 2 ;;
esac
if [ ! -x "$loader" ]; then
  echo "wine_run.sh: $loader is missing: scripts/install-windows-deps.sh installs it" \
    "where this machine can run it" >&2
  exit 2
fi
export WINEPREFIX="$prefix" WINEARCH="$arch" WINELOADER="$loader" WINEDEBUG="${WINEDEBUG:--all}"
if [ ! -e "$prefix/.ready" ]; then
  mkdir -p "$(dirname "$prefix")"
  # One maker at a time; the others wait and then find it ready.
  (
    flock 9
    if [ ! -e "$prefix/.ready" ]; then
      rm -rf "$prefix"
      "$loader" wineboot -i >/dev/null 2>&1
      wineserver -w
      # Debian's wineserver ends the moment its last program does, and a program that starts
      # in that moment has its connection reset ("recvmsg: Connection reset by peer"); and
      # Wine's system programs keep the output of the program that started them. The keeper
      # holds the server and starts the system programs with no test's output.
      (cd "$prefix" && exec "$loader" "$keeper" keeper-ready) </dev/null >/dev/null 2>&1 9>&- &
      tries=1200
      until [ -e "$prefix/keeper-ready" ]; do
        tries=$((tries - 1))
        if [ "$tries" -le 0 ] || ! kill -0 $! 2>/dev/null; then
          echo "wine_run.sh: $keeper did not start in $prefix" >&2
          exit 1
        fi
        sleep 0.05
      done
      touch "$prefix/.ready"
    fi
  ) 9>"$prefix.lock"
fi
case "$*" in
  *--gtest_*)
    # A test program that ends before printing a word never reached its main: Wine did not start
    # it (seen once in CI, a nonzero status and no output in 0.02 s, not reproduced in hundreds of
    # runs here). It is started once more, and says so; a fault of the program fails both times.
    out=$(mktemp) err=$(mktemp)
    trap 'rm -f "$out" "$err"' EXIT
    status=0
    "$loader" "$@" >"$out" 2>"$err" </dev/null || status=$?
    if [ "$status" -ne 0 ] && [ ! -s "$out" ] && [ ! -s "$err" ]; then
      echo "wine_run.sh: $1 ended with status $status before it printed anything;" \
        "Wine is asked to start it once more" >&2
      status=0
      "$loader" "$@" >"$out" 2>"$err" </dev/null || status=$?
    fi
    cat "$out"
    cat "$err" >&2
    exit "$status"
    ;;
esac
exec "$loader" "$@"
