#!/bin/sh
# The window's worker under Wine, decoding in its decoding process, writes the same WAVs as the
# Linux worker from the same batch of five files, each showing another path through the decode.
#   worker_same_as_linux.sh WINE_RUN ARCH PREFIX KEEPER WORKER_BATCH_EXE LINUX_BIN_DIR
set -e
wine_run="$1" arch="$2" prefix="$3" keeper="$4" windows="$5" linux_bin="$6"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir "$dir/linux" "$dir/windows"
cd "$dir/linux"
"$linux_bin/make_opus_fixture" music.opus --signal music --seconds 2 >/dev/null
"$linux_bin/make_opus_fixture" surround.opus --channels 6 --signal noise --seconds 1 >/dev/null
"$linux_bin/make_opus_fixture" chained.opus --links 2 --signal speech --seconds 1 \
  --rate-field 16000 >/dev/null
"$linux_bin/make_opus_fixture" hole.opus --signal music --seconds 2 --damage hole \
  >/dev/null
"$linux_bin/make_opus_fixture" quiet.opus --channels 1 --signal silence --seconds 1 >/dev/null
names="music surround chained hole quiet"
for name in $names; do cp "$name.opus" "$dir/windows/"; done
"$linux_bin/worker_scenarios" batch $(for name in $names; do echo "$dir/linux/$name.opus"; done) \
  >"$dir/linux.out"
cd "$dir/windows"
"$wine_run" "$arch" "$prefix" "$keeper" "$windows" report.txt \
  $(for name in $names; do echo "$name.opus"; done) 2>/dev/null
status=0
for name in $names; do
  if [ -s "$dir/linux/$name.wav" ] && cmp -s "$dir/linux/$name.wav" "$dir/windows/$name.wav"; then
    echo "same: $name"
  else
    echo "DIFFERENT or missing: $name"
    status=1
  fi
done
[ "$status" = 0 ] || { cat "$dir/linux.out" "$dir/windows/report.txt"; }
exit $status
