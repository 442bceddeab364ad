#!/bin/sh
# Installs what is missing, builds, and starts the Veltrane window (arguments go to it).
set -e
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" >/dev/null
exec "$root/build/bin/veltrane" "$@"
