#!/bin/sh
# Renders the application icon's PNG sizes from its SVG (needs rsvg-convert, package
# librsvg2-bin). The PNGs are kept in the tree so that building needs no renderer.
set -e
cd "$(dirname "$0")/../frontend/qt/resources"
mkdir -p icons
for size in 16 24 32 48 64 128 256; do
  rsvg-convert -w $size -h $size veltrane.svg -o icons/veltrane-$size.png
done
