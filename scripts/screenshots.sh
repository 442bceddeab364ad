#!/bin/sh
# Screenshots of the Veltrane window under a virtual X server, mid-conversion and at completion,
# at 100 % and 200 % scale (QT_SCALE_FACTOR=2): the end-to-end drop of the tests, run with a long
# file added. Writes docs/veltrane-window.png and docs/veltrane-window-200.png (at completion),
# docs/veltrane-failures.png and docs/veltrane-failures-200.png (the last word of a batch with a
# damaged file, from the command-line test) and the other pictures beside them in
# build/screenshots/. Build first (scripts/build.sh).
set -e
root="$(cd "$(dirname "$0")/.." && pwd)"
out="$root/build/screenshots"
mkdir -p "$out" "$root/docs"
for scale in 1 2; do
  QT_SCALE_FACTOR=$scale dbus-run-session -- xvfb-run -a -s "-screen 0 1920x1080x24" \
    "$root/tests/frontend/qt/window_e2e.sh" "$root/build/bin" "$out/scale$scale"
  QT_SCALE_FACTOR=$scale dbus-run-session -- xvfb-run -a -s "-screen 0 1920x1080x24" \
    "$root/tests/frontend/qt/command_line_e2e.sh" "$root/build/bin" "$out/scale$scale"
done
cp "$out/scale1-complete.png" "$root/docs/veltrane-window.png"
cp "$out/scale2-complete.png" "$root/docs/veltrane-window-200.png"
cp "$out/scale1-failures.png" "$root/docs/veltrane-failures.png"
cp "$out/scale2-failures.png" "$root/docs/veltrane-failures-200.png"
ls -1 "$out"
