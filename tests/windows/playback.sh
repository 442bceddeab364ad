#!/bin/sh
# Playback of ravelin.exe through Wine's waveform output: with no audio driver the device cannot
# be opened; with Wine's ALSA driver on ALSA's file plugin every block reaches the device, drained
# before the program ends, as the same bytes the Linux ravelin writes as raw PCM.
#   playback.sh WINE_RUN ARCH PREFIX KEEPER RAVELIN_EXE LINUX_RAVELIN LINUX_MAKE_OPUS_FIXTURE ALSA_FILE_CONF
set -e
wine_run="$1" arch="$2" prefix="$3" keeper="$4" windows="$5" linux="$6" make_fixture="$7" alsa_conf="$8"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir"
"$make_fixture" music.opus --signal music --seconds 3 >/dev/null
status=0

result=0
WINEDLLOVERRIDES="winealsa.drv,winepulse.drv,wineoss.drv=d" \
  "$wine_run" "$arch" "$prefix" "$keeper" "$windows" music.opus 2>errors.txt || result=$?
# Standard error is in text mode: its lines end in CR LF.
if [ "$result" -eq 1 ] && tr -d '\r' <errors.txt | grep -qx "Can't access WAVE OUT"; then
  echo "no driver: Can't access WAVE OUT, status 1"
else
  echo "no driver: status $result, errors:"; cat errors.txt
  status=1
fi

"$linux" --rate 16000 music.opus linux.raw 2>/dev/null
result=0
ALSA_CONFIG_PATH="/usr/share/alsa/alsa.conf:$alsa_conf" VELTRANE_PLAYBACK_FILE="$dir/played.raw" \
  WINEDLLOVERRIDES="winepulse.drv,wineoss.drv=d" \
  "$wine_run" "$arch" "$prefix" "$keeper" "$windows" --rate 16000 music.opus 2>/dev/null || result=$?
# Wine's audio driver fills an underrun, and may pad the last period, with silence of its own
# (seen on a busy machine, another Wine program running beside): every byte ravelin.exe wrote
# must arrive, in order, and anything else that arrived must be silence.
all_blocks_played() {
  python3 - played.raw linux.raw <<'EOF_CHECK'
import sys
played, written = (open(name, "rb").read() for name in sys.argv[1:3])
i = j = 0
while i < len(played):
    if j < len(written) and played[i] == written[j]:
        j += 1
    elif played[i] != 0:
        sys.exit(1)
    i += 1
sys.exit(0 if j == len(written) else 1)
EOF_CHECK
}
if [ "$result" -eq 0 ] && [ -f played.raw ] && all_blocks_played; then
  echo "file sink: every block played, $(wc -c <played.raw) bytes" \
    "($(($(wc -c <played.raw) - $(wc -c <linux.raw))) of them the driver's silence)"
else
  echo "file sink: status $result, $(wc -c <played.raw 2>/dev/null || echo no) bytes played of $(wc -c <linux.raw)"
  status=1
fi
exit $status
