#!/bin/bash
# The README's recipe for a whole archive, run as written: GNU parallel over a folder of notes
# with a bad file among them. Every good note gets its WAV (the bytes one ravelin run makes), the
# bad one fails alone with its status in the job log, and nothing else is touched.
#
#   archive_recipe.sh BIN_DIR MAKE_OPUS_FIXTURE
set -euo pipefail
bin="$(cd "$1" && pwd)"
make_fixture="$2"
fail() { echo "FAIL: $*" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
archive="$work/archive"
mkdir "$archive" "$work/one-by-one"
"$make_fixture" "$archive/monday.opus" --seconds 2 --signal speech --seed 1
"$make_fixture" "$archive/tuesday note.opus" --seconds 1 --channels 1 --signal music --seed 2
"$make_fixture" "$archive/wednesday.opus" --seconds 2 --links 2 --signal noise --seed 3
printf 'not a recording\n' >"$archive/broken.opus"
cp "$archive"/*.opus "$work/one-by-one/"

# The recipe, with ravelin from this build.
(
  cd "$archive"
  PATH="$bin:$PATH" parallel -j 2 --joblog "$work/convert.log" \
    ravelin --quiet --rate 16000 {} {.}.wav ::: *.opus
) 2>"$work/err" && fail "parallel reported no failure for the bad file"

# One job per file; the bad one, and only it, failed with ravelin's status.
[ "$(tail -n +2 "$work/convert.log" | wc -l)" -eq 4 ] || fail "not one job per file: $(cat "$work/convert.log")"
failed="$(awk -F'\t' 'NR > 1 && $7 != 0 { print $7 " " $9 }' "$work/convert.log")"
[ "$failed" = "1 ravelin --quiet --rate 16000 broken.opus broken.wav" ] ||
  fail "the job log's failures are not the bad file alone: $failed"
grep -q "Failed to open 'broken.opus'" "$work/err" || fail "the bad file's message is missing"

# Each good note's WAV is what one run of its own makes.
for note in monday "tuesday note" wednesday; do
  "$bin/ravelin" --quiet --rate 16000 "$work/one-by-one/$note.opus" "$work/one-by-one/$note.wav"
  cmp "$archive/$note.wav" "$work/one-by-one/$note.wav" || fail "$note.wav differs"
done
# Nothing but the WAVs was added.
[ "$(find "$archive" -mindepth 1 | wc -l)" -eq 7 ] || fail "unexpected files: $(ls -A "$archive")"
[ ! -e "$archive/broken.wav" ] || fail "the bad file left a WAV"
echo "archive recipe: 3 converted, 1 failed alone"
