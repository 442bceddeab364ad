#!/bin/sh
# The window-files check catches what it must and nothing else: on a copy of frontend/, each
# planted line below either fails the check with file, line and call named, or (a comment, a
# portable file, a name that only ends like one) passes.
set -e
checker="$1"
source_root="$2"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fresh_copy() {
  rm -rf "$work/tree"
  mkdir -p "$work/tree"
  cp -R "$source_root/frontend" "$work/tree/"
}

status=0
fresh_copy
if ! "$checker" "$work/tree" >"$work/out" 2>&1; then
  echo "FAIL: the unchanged tree is refused:"; cat "$work/out"; status=1
fi

# file | line to plant | expected: "refused" or "allowed" | what the report must name
while IFS='|' read -r file line expected call; do
  [ -z "$file" ] && continue
  fresh_copy
  # Planted as the first line, so the report must name line 1.
  { echo "$line"; cat "$work/tree/$file"; } >"$work/planted" && mv "$work/planted" "$work/tree/$file"
  if "$checker" "$work/tree" >"$work/out" 2>&1; then result=allowed; else result=refused; fi
  if [ "$result" != "$expected" ]; then
    echo "FAIL: $file with $line: $result, expected $expected"; cat "$work/out"; status=1
  elif [ "$expected" = refused ] && ! grep -qF "$file:1: reads $call" "$work/out"; then
    echo "FAIL: $file with $line: the report does not name $file:1 and $call:"; cat "$work/out"
    status=1
  fi
done <<'CASES'
frontend/qt/veltrane_dlg.cpp|static auto& b = conversion_batch();|refused|conversion_batch()
frontend/qt/veltrane_dlg.h|inline bool done() { return queued_count () == 0; }|refused|queued_count()
frontend/qt/batch_desktop_report.cpp|static bool idle() { return input_walker().idle(); }|refused|input_walker()
frontend/win32/veltrane_dlg.cpp|static int high() { return progress_total_samples.load(); }|refused|progress_total_samples
frontend/win32/taskbar_progress.cpp|static auto& d = progress_decoded_samples;|refused|progress_decoded_samples
frontend/qt/veltrane_dlg.cpp|// conversion_batch() is the presenter's to read.|allowed|
frontend/win32/veltrane_dlg.h|int my_queued_count();|allowed|
frontend/batch_presenter.cpp|static int n() { return queued_count(); }|allowed|
CASES
exit $status
