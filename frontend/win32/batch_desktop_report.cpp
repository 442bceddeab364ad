#include "batch_desktop_report.h"

#include "end_of_batch_alert.h"

namespace {

// A shorter batch ends while the user still waits for it: no alert then.
constexpr ULONGLONG kAlertAfterMilliseconds = 4000;
// Finer than any taskbar draws, and few calls.
constexpr int kTaskbarSteps = 1000;

}  // namespace

void BatchDesktopReport::files_queued() {
  if (m_batchBegan == 0) m_batchBegan = GetTickCount64();
}

void BatchDesktopReport::show_progress(HWND window, double share, bool failed) {
  m_taskbar.show(window, static_cast<int>(share * kTaskbarSteps + 0.5), kTaskbarSteps, failed);
}

void BatchDesktopReport::batch_ended(HWND window, HICON icon, const std::wstring& last_word) {
  m_taskbar.clear(window);
  const bool long_batch =
      m_batchBegan != 0 && GetTickCount64() - m_batchBegan >= kAlertAfterMilliseconds;
  m_batchBegan = 0;
  // The user looking at the window sees the last word there.
  // A window hidden by a close request stays hidden: the user asked it to go.
  if (long_batch && GetForegroundWindow() != window && IsWindowVisible(window))
    alert_batch_end(window, icon, last_word);
}
