#!/bin/sh
# Pictures of the Windows window under Wine at 96 and 192 dots per inch, mid conversion, into
# docs/veltrane-windows-96.png and docs/veltrane-windows-192.png. Needs the x86_64 Windows build
# in build-win64/ and the Linux build in build/ (for the drag source and the fixtures).
set -e
root="$(cd "$(dirname "$0")/.." && pwd)"
shots=$(mktemp -d)
trap 'rm -rf "$shots"' EXIT
for dpi in 96 192; do
  "$root/tests/windows/window_drop.sh" "$root/build-win64/bin/veltrane.exe" \
    "$root/build-win64/bin/window_probe.exe" "$root/build/bin" \
    "$root/build-win64/wine-prefix-shots" "$shots/$dpi" "$dpi"
  cp "$shots/$dpi-converting.png" "$root/docs/veltrane-windows-$dpi.png"
done
