// For tests that drive the real program from outside (a real X server, real drag and drop):
// when the environment variable VELTRANE_WINDOW_STATE names a file, the main window writes what
// it shows into that file whenever it changes. Without the variable nothing is written and
// nothing else changes.
//
// The file is replaced as a whole (written beside, then renamed), so a reader never sees half
// of it. Its lines:
//   status=TEXT          the status line, UTF-8
//   cancel=visible|hidden
//   range=LOW..HIGH      the progress bar's range
//   position=N           the progress bar's position
//   timer=running|stopped
//   window=visible|hidden
#pragma once

#include <QString>

struct WindowState {
  QString status;
  bool cancel_visible = false;
  int range_low = 0;
  int range_high = 0;
  int position = 0;
  bool timer_running = false;
  bool window_visible = false;

  bool operator==(const WindowState&) const = default;
};

class WindowStateDump {
 public:
  WindowStateDump();
  bool enabled() const { return !path_.isEmpty(); }
  // Writes `state` unless it is what was written last. UI thread only.
  void write(const WindowState& state);

 private:
  QString path_;
  WindowState last_;
  bool written_ = false;
};
