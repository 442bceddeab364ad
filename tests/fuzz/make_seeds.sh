#!/bin/sh
# Writes the decoder fuzzer's seed corpus: small generated files, each behind one byte that picks
# the option family (see decoder_main_fuzz.cpp).
# Usage: make_seeds.sh MAKE_OPUS_FIXTURE OUTPUT_FOLDER
set -eu
tool=$1
out=$2
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

n=0
seed() {
  n=$((n + 1))
  "$tool" "$work/f.opus" "$@"
  family=$((n % 10))
  { printf "\\$(printf %o "$family")"; cat "$work/f.opus"; } > "$out/seed$n"
}

seed --seconds 0.3
seed --seconds 0.3 --channels 1 --rate-field 16000
seed --seconds 0.3 --channels 6 --family 1 --bitrate 32000
seed --seconds 0.3 --channels 3 --family 1 --frame-ms 10
seed --seconds 0.7 --damage hole
seed --seconds 0.7 --damage corrupt
seed --seconds 0.3 --links 3 --frame-ms 60
seed --seconds 0.2 --frame-ms 2.5 --signal noise
seed --seconds 0.3 --pre-skip 3000 --granule-offset 4800
seed --seconds 0.3 --gain 2560 --rate-field 44100 --comment "TITLE=x" --vendor v
seed --seconds 0.3 --channels 1 --signal speech --bitrate 8000
seed --seconds 0.3 --channels 8 --family 1 --signal music
