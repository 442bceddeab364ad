#!/bin/sh
# Installs what is missing, builds, and runs Veltrane: with no arguments its window (which also
# registers it on the session bus), with arguments the ravelin command.
set -e
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" >/dev/null
[ "$#" -eq 0 ] && exec "$root/build/bin/veltrane"
exec "$root/build/bin/ravelin" "$@"
