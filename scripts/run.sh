#!/bin/sh
# Installs what is missing, builds the window program and ravelin (and nothing else: no test
# programs), and starts the Veltrane window (arguments go to it).
set -e
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
# An existing build keeps its options (the tests' among them): changing them would rebuild it all.
if [ ! -f "$root/build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$root/build" -j "$(nproc)" --target veltrane ravelin >/dev/null
exec "$root/build/bin/veltrane" "$@"
