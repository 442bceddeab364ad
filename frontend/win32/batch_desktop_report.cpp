#include "batch_desktop_report.h"

#include "end_of_batch_alert.h"

namespace {

// A shorter batch ends while the user still waits for it: no alert then.
constexpr ULONGLONG kAlertAfterMilliseconds = 4000;

}  // namespace

void BatchDesktopReport::files_queued() {
  if (m_batchBegan == 0) m_batchBegan = GetTickCount64();
}

void BatchDesktopReport::show_progress(HWND window, int position, int maximum, bool failed) {
  m_taskbar.show(window, position, maximum, failed);
}

void BatchDesktopReport::batch_ended(HWND window, HICON icon, const std::wstring& last_word) {
  m_taskbar.clear(window);
  const bool long_batch =
      m_batchBegan != 0 && GetTickCount64() - m_batchBegan >= kAlertAfterMilliseconds;
  m_batchBegan = 0;
  // The user looking at the window sees the last word there.
  if (long_batch && GetForegroundWindow() != window) alert_batch_end(window, icon, last_word);
}
