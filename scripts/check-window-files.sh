#!/bin/sh
# Fails, naming file, line and call, when a window file reads the batch's state itself instead of
# drawing the presenter's view (frontend/batch_presenter.h).
#
# The batch is written once, in portable code: which file the status line names, when the batch
# has ended, what the bar shows. A window that read the walker, the queue, the batch or the
# engine's counts directly would start deciding these again, each window its own way. So the
# window files (frontend/qt/, frontend/win32/) may not name:
#   conversion_batch()  queued_count()  input_walker()  progress_total_samples
#   progress_decoded_samples
# Comments may.
#
# Usage: check-window-files.sh [ROOT]   (ROOT defaults to this repository)
set -e
root="${1:-$(cd "$(dirname "$0")/.." && pwd)}"
cd "$root"

window_folders="frontend/qt frontend/win32"

files=$(for folder in $window_folders; do
  [ -d "$folder" ] && find "$folder" -maxdepth 1 \( -name '*.h' -o -name '*.cpp' \)
done | sort)

status=0
for file in $files; do
  report=$(awk -v file="$file" '
    {
      line = $0
      # What a line comment says is not a call.
      sub(/\/\/.*$/, "", line)
      if (match(line, /(^|[^A-Za-z0-9_])(conversion_batch|queued_count|input_walker)[ \t]*\(/) ||
          match(line, /(^|[^A-Za-z0-9_])progress_(total|decoded)_samples([^A-Za-z0-9_]|$)/)) {
        name = substr(line, RSTART, RLENGTH)
        sub(/^[^A-Za-z_]/, "", name)
        sub(/[ \t]*\($/, "()", name)
        sub(/[^A-Za-z0-9_()]$/, "", name)
        printf "%s:%d: reads %s, the batch'"'"'s own state\n", file, FNR, name
      }
    }
  ' "$file")
  if [ -n "$report" ]; then
    echo "$report"
    status=1
  fi
done
if [ $status -ne 0 ]; then
  echo "A window draws the presenter's view and forwards what the user does; what it shows of the"
  echo "batch is decided in frontend/batch_presenter.cpp (see CONTRIBUTING.md)."
fi
exit $status
