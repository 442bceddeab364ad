#include "batch_desktop_report.h"

#include <QWidget>

namespace {

// A shorter batch ends while the user still waits for it: no notification then.
constexpr qint64 kNotifyAfterMilliseconds = 4000;

}  // namespace

BatchDesktopReport::BatchDesktopReport(QWidget* window)
    : m_window(window), m_launcher(QStringLiteral("veltrane.desktop")), m_notification(window) {}

void BatchDesktopReport::files_queued() {
  if (!m_batchClock.isValid()) m_batchClock.start();
}

void BatchDesktopReport::show_progress(double share, bool failed) {
  m_launcher.show_progress(share, failed);
}

bool BatchDesktopReport::batch_ended(const QString& last_word) {
  m_launcher.clear();
  const bool long_batch =
      m_batchClock.isValid() && m_batchClock.elapsed() >= kNotifyAfterMilliseconds;
  m_batchClock.invalidate();
  // The user looking at the window sees the last word there. A window hidden by a close request
  // stays hidden: the user asked it to go, so no notification offers it back.
  if (!long_batch || m_window->isActiveWindow() || m_window->isHidden()) return false;
  m_notification.show(last_word);
  return true;
}
