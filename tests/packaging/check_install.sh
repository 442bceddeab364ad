#!/bin/sh
# `cmake --install` into a fresh prefix puts exactly the expected files there, and each is what it
# claims to be.
#
#   check_install.sh BUILD_DIR SOURCE_DIR WITH_WINDOW_PROGRAM(0|1)
set -e
build="$1"
source="$2"
with_window="$3"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null

sizes="16 24 32 48 64 128 256"
{
  echo bin/ravelin
  [ "$with_window" = 1 ] && echo bin/veltrane
  echo bin/veltrane-decoder
  echo share/applications/veltrane.desktop
  [ "$with_window" = 1 ] && echo share/dbus-1/services/Veltrane.Application.service
  [ "$with_window" = 1 ] && echo share/dbus-1/interfaces/Veltrane.IVeltrane.xml
  echo share/doc/veltrane/changelog.gz
  echo share/doc/veltrane/copyright
  echo share/icons/hicolor/scalable/apps/veltrane.svg
  for size in $sizes; do echo "share/icons/hicolor/${size}x$size/apps/veltrane.png"; done
  echo share/metainfo/org.veltrane.veltrane.metainfo.xml
  echo share/man/man1/ravelin.1.gz
  [ "$with_window" = 1 ] && echo share/man/man1/veltrane.1.gz
  echo share/man/man1/veltrane-decoder.1.gz
} | sort >"$work/expected"
(cd "$prefix" && find . -type f | sed 's|^\./||' | sort) \
  >"$work/found"
diff -u "$work/expected" "$work/found" || fail "installed files differ (- expected, + found)"

for program in "$prefix"/bin/*; do
  [ -x "$program" ] || fail "$program is not executable"
done
"$prefix/bin/ravelin" -V | grep -q '^ravelin ' || fail "the installed ravelin does not run"

if [ "$with_window" = 1 ]; then
  # The bus starts the installed program, wherever the install put it.
  printf '[D-BUS Service]\nName=Veltrane.Application\nExec=%s -Embedding\n' "$prefix/bin/veltrane" |
    cmp -s - "$prefix/share/dbus-1/services/Veltrane.Application.service" ||
    fail "the bus service file does not name the installed program"
fi

desktop-file-validate "$prefix/share/applications/veltrane.desktop" ||
  fail "the desktop entry does not validate"

# Software centres read the metainfo; it names the installed entry as what it launches.
metainfo="$prefix/share/metainfo/org.veltrane.veltrane.metainfo.xml"
report="$(appstreamcli validate --pedantic --no-net "$metainfo" 2>&1)" ||
  fail "the metainfo does not validate: $report"
printf '%s\n' "$report" | grep -q '^[EWIP]:' && fail "the metainfo is not clean: $report"
launchable="$(sed -n 's|.*<launchable type="desktop-id">\(.*\)</launchable>.*|\1|p' "$metainfo")"
[ -f "$prefix/share/applications/$launchable" ] ||
  fail "the metainfo launches $launchable, which is not installed"
grep -q '^Exec=veltrane %F$' "$prefix/share/applications/veltrane.desktop" ||
  fail "the desktop entry does not pass the files it opens"

file -b "$prefix/share/icons/hicolor/scalable/apps/veltrane.svg" | grep -q SVG ||
  fail "the scalable icon is no SVG"
for size in $sizes; do
  png="$prefix/share/icons/hicolor/${size}x$size/apps/veltrane.png"
  file -b "$png" | grep -q "PNG image data, $size x $size," || fail "$png is not $size x $size"
done

for page in "$prefix"/share/man/man1/*.1.gz; do
  warnings="$(man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)"
  [ -z "$warnings" ] || fail "$page renders with warnings: $warnings"
done

# The package's copyright file carries the licence text word for word.
sed -n '/^License: BSD-3-Clause$/,$p' "$prefix/share/doc/veltrane/copyright" | sed '1,/^License:/d' |
  sed -e 's/^ //' -e 's/^\.$//' >"$work/licence"
sed '1,4d' "$source/LICENSE" | diff -u - "$work/licence" ||
  fail "the copyright file's licence text differs from LICENSE"
grep -q '^Copyright: 2026 The Veltrane developers$' "$prefix/share/doc/veltrane/copyright" ||
  fail "the copyright file does not name the copyright holder"
echo "installed as expected: $(wc -l <"$work/found") files"
