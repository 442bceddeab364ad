// The window's taskbar button while a batch runs: the bar's progress on it
// (ITaskbarList3::SetProgressValue), in the error state once a file has failed, cleared at the
// end. Each call is logged through desktop_call_log.h.
#pragma once

#include <windows.h>

struct ITaskbarList3;

class TaskbarProgress {
 public:
  TaskbarProgress() = default;
  ~TaskbarProgress();
  TaskbarProgress(const TaskbarProgress&) = delete;
  TaskbarProgress& operator=(const TaskbarProgress&) = delete;

  // `position` of `maximum` done (no range yet: nothing done); `failed` once a file failed.
  // Calls the taskbar only when what it shows changes.
  void show(HWND window, int position, int maximum, bool failed);
  // No progress on the button any more.
  void clear(HWND window);

 private:
  ITaskbarList3* taskbar();

  ITaskbarList3* m_taskbar = nullptr;
  bool m_triedTaskbar = false;
  bool m_shown = false;
  int m_lastPosition = -1;
  int m_lastMaximum = -1;
  bool m_lastFailed = false;
};
