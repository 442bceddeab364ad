// What the desktop learns of a batch: the whole batch's progress on the window's taskbar button
// while it runs (its share, from the presenter: batch_presenter.h), and, when a long batch ends
// while another window is in front, the flashing button and a balloon with the last word.
#pragma once

#include <windows.h>

#include <string>

#include "taskbar_progress.h"

class BatchDesktopReport {
 public:
  // Files were queued; a batch begins unless one runs.
  void files_queued();
  // The batch's share done (0..1) on the taskbar button; `failed` once a file of it has failed.
  void show_progress(HWND window, double share, bool failed);
  // The batch has ended with `last_word`.
  void batch_ended(HWND window, HICON icon, const std::wstring& last_word);

 private:
  TaskbarProgress m_taskbar;
  ULONGLONG m_batchBegan = 0;  // GetTickCount64 when the running batch began; 0: none runs
};
