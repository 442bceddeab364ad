#!/bin/sh
# The portable-include check catches what it must and nothing else: on a copy of the three
# subsystem folders, each planted include below either fails the check with file, line and header
# named, or (a platform folder's own include) passes.
set -e
checker="$1"
source_root="$2"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fresh_copy() {
  rm -rf "$work/tree"
  mkdir -p "$work/tree"
  cp -R "$source_root/decoder" "$source_root/frontend" "$source_root/exceptionhandler" "$work/tree/"
}

status=0
fresh_copy
if ! "$checker" "$work/tree" >"$work/out" 2>&1; then
  echo "FAIL: the unchanged tree is refused:"; cat "$work/out"; status=1
fi

# file | line to plant | expected: "refused" or "allowed" | what the report must name
while IFS='|' read -r file line expected header; do
  [ -z "$file" ] && continue
  fresh_copy
  # Planted as the first line, so the report must name line 1.
  { echo "$line"; cat "$work/tree/$file"; } >"$work/planted" && mv "$work/planted" "$work/tree/$file"
  if "$checker" "$work/tree" >"$work/out" 2>&1; then result=allowed; else result=refused; fi
  if [ "$result" != "$expected" ]; then
    echo "FAIL: $file with $line: $result, expected $expected"; cat "$work/out"; status=1
  elif [ "$expected" = refused ] && ! grep -qF "$file:1: includes $header" "$work/out"; then
    echo "FAIL: $file with $line: the report does not name $file:1 and $header:"; cat "$work/out"
    status=1
  fi
done <<'CASES'
decoder/decode_loop.cpp|#include <unistd.h>|refused|<unistd.h>
decoder/wave_writer.h|#include <sys/stat.h>|refused|<sys/stat.h>
decoder/internal/audio_device_platform.h|#include <alsa/asoundlib.h>|refused|<alsa/asoundlib.h>
decoder/shared_state.cpp|  #  include <Windows.h>|refused|<Windows.h>
exceptionhandler/error_record.cpp|#include <signal.h>|refused|<signal.h>
exceptionhandler/dump_name.cpp|#include <pthread.h>|refused|<pthread.h>
exceptionhandler/internal/dump_name.h|#include <dlfcn.h>|refused|<dlfcn.h>
frontend/path_rules.cpp|#include <QString>|refused|<QString>
frontend/conversion_queue.h|#include <QtDBus/QDBusConnection>|refused|<QtDBus/QDBusConnection>
frontend/conversion_worker.cpp|#include "crash_signals.h"|refused|"crash_signals.h"
frontend/window_requests.cpp|#include "veltrane_dlg.h"|refused|"veltrane_dlg.h"
frontend/batch_presenter.cpp|#include <windows.h>|refused|<windows.h>
frontend/batch_presenter.h|#include "taskbar_progress.h"|refused|"taskbar_progress.h"
frontend/app_lifetime.cpp|#include "com_ids.h"|refused|"com_ids.h"
decoder/decode_loop.cpp|#include <cstdio>|allowed|
frontend/conversion_worker.cpp|#include "checked_routines.h"|allowed|
decoder/posix/file_open.cpp|#include <unistd.h>|allowed|
frontend/qt/veltrane_dlg.cpp|#include <QWidget>|allowed|
exceptionhandler/win32/sehexceptionhandler.cpp|#include <windows.h>|allowed|
frontend/win32/veltrane_dlg.cpp|#include "taskbar_progress.h"|allowed|
frontend/com/class_factory.cpp|#include <objbase.h>|allowed|
CASES
exit $status
