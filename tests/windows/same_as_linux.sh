#!/bin/sh
# ravelin.exe under Wine writes the same bytes as the Linux ravelin from the same inputs, takes
# UTF-8 file names whole, and, as on Linux, a run that fails leaves an older WAV as it was.
#   same_as_linux.sh WINE_RUN ARCH PREFIX KEEPER RAVELIN_EXE LINUX_RAVELIN LINUX_MAKE_OPUS_FIXTURE
set -e
wine_run="$1" arch="$2" prefix="$3" keeper="$4" windows="$5" linux="$6" make_fixture="$7"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir"
"$make_fixture" stereo.opus --signal music --seconds 3 >/dev/null
"$make_fixture" mono.opus --channels 1 --signal speech --seconds 2 >/dev/null
"$make_fixture" six.opus --channels 6 --signal music --seconds 2 >/dev/null
"$make_fixture" chained.opus --links 3 --signal speech --seconds 1 >/dev/null
"$make_fixture" quiet.opus --signal sine --amplitude 0.001 --seconds 1 >/dev/null
status=0
for input in stereo mono six chained quiet; do
  for options in "" "--no-dither" "--float" "--gain -3.5"; do
    tag=$(echo "$input$options" | tr -c 'a-z0-9\n' '_')
    "$linux" --rate 16000 $options $input.opus linux_$tag.wav 2>/dev/null
    "$wine_run" "$arch" "$prefix" "$keeper" "$windows" --rate 16000 $options $input.opus windows_$tag.wav 2>/dev/null
    if cmp -s linux_$tag.wav windows_$tag.wav; then
      echo "same: $input $options"
    else
      echo "DIFFERENT: $input $options"
      status=1
    fi
  done
done
# The range log is text: the same lines, each ended by CR LF.
"$linux" --rate 16000 --save-range linux_range.txt chained.opus linux_range.wav 2>/dev/null
"$wine_run" "$arch" "$prefix" "$keeper" "$windows" --rate 16000 --save-range windows_range.txt chained.opus \
  windows_range.wav 2>/dev/null
sed 's/$/\r/' linux_range.txt >linux_range_crlf.txt
if [ -s linux_range.txt ] && cmp -s linux_range_crlf.txt windows_range.txt; then
  echo "same: range log, in text lines"
else
  echo "DIFFERENT: range log"
  status=1
fi
# A name outside the ANSI code page, in and out.
name="Привет 日本語 café"
cp stereo.opus "$name.opus"
"$wine_run" "$arch" "$prefix" "$keeper" "$windows" --rate 16000 "$name.opus" "$name.wav" 2>/dev/null
if cmp -s "$name.wav" linux_stereo.wav; then
  echo "same: non-ASCII name"
else
  echo "DIFFERENT or missing: non-ASCII name"
  status=1
fi
# A decoding error partway: the older file stays byte for byte, and the run says so.
"$make_fixture" broken.opus --signal speech --seconds 3 --damage corrupt >/dev/null
cp linux_mono.wav older.wav
for side in linux windows; do
  cp older.wav "kept_$side.wav"
  run_status=0
  if [ "$side" = linux ]; then
    "$linux" --quiet --rate 16000 broken.opus "kept_$side.wav" 2>"kept_$side.err" || run_status=$?
  else
    "$wine_run" "$arch" "$prefix" "$keeper" "$windows" --quiet --rate 16000 broken.opus \
      "kept_$side.wav" 2>"kept_$side.err" || run_status=$?
  fi
  if [ "$run_status" = 1 ] && cmp -s older.wav "kept_$side.wav" &&
    tail -n 1 "kept_$side.err" | tr -d '\r' | grep -qx "The file that was already at 'kept_$side.wav' was left as it was."; then
    echo "kept: the older file after a failed run ($side)"
  else
    echo "NOT KEPT: the older file after a failed run ($side, status $run_status)"
    cat "kept_$side.err"
    status=1
  fi
done
exit $status
