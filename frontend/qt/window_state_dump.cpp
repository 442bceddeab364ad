/*
 * Compares each state with the last one committed and rewrites the whole file when it differs.
 */
#include "window_state_dump.h"

#include <QSaveFile>

WindowStateDump::WindowStateDump() : path_(qEnvironmentVariable("VELTRANE_WINDOW_STATE")) {}

void WindowStateDump::write(const WindowState& state) {
  if (!enabled() || (written_ && state == last_)) return;
  QSaveFile file(path_);
  if (!file.open(QIODevice::WriteOnly)) return;
  // Built by concatenation: a file name may itself hold "%1".
  const QString text =
      "status=" + state.status + "\ncancel=" + (state.cancel_visible ? "visible" : "hidden") +
      "\nrange=" + QString::number(state.range_low) + ".." + QString::number(state.range_high) +
      "\nposition=" + QString::number(state.position) +
      "\ntimer=" + (state.timer_running ? "running" : "stopped") +
      "\nwindow=" + (state.window_visible ? "visible" : "hidden") + "\n";
  file.write(text.toUtf8());
  // Remembered only once the commit succeeds, so after a failed write the next call tries again,
  // even with an equal state.
  if (file.commit()) {
    last_ = state;
    written_ = true;
  }
}
