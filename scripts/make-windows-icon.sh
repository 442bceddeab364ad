#!/bin/sh
# Makes the Windows program's icon (frontend/win32/veltrane.ico, icon resource 128) from the
# project's rendered PNG sizes (scripts/render-icons.sh). Run it again after the icon changes and
# commit the result. Needs ImageMagick.
set -e
root="$(cd "$(dirname "$0")/.." && pwd)"
icons="$root/frontend/resources/icons"
# 256 is stored as PNG by the format's own rule; the smaller sizes as bitmaps with alpha, which
# every version of the system reads.
convert "$icons/veltrane-16.png" "$icons/veltrane-24.png" "$icons/veltrane-32.png" \
  "$icons/veltrane-48.png" "$icons/veltrane-64.png" "$icons/veltrane-256.png" \
  "$root/frontend/win32/veltrane.ico"
