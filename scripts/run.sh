#!/bin/sh
# Installs what is missing, builds, and runs the converter with the given arguments.
set -e
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" >/dev/null
exec "$root/build/bin/ravelin" "$@"
