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

void BatchDesktopReport::show_progress(int position, int maximum, bool failed) {
  // The bar's own rule: a position above the range is a full bar; no range, no progress yet.
  const double fraction =
      maximum > 0 ? static_cast<double>(position) / static_cast<double>(maximum) : 0.0;
  m_launcher.show_progress(fraction, failed);
}

void BatchDesktopReport::batch_ended(const QString& last_word) {
  m_launcher.clear();
  const bool long_batch =
      m_batchClock.isValid() && m_batchClock.elapsed() >= kNotifyAfterMilliseconds;
  m_batchClock.invalidate();
  // The user looking at the window sees the last word there.
  if (long_batch && !m_window->isActiveWindow()) m_notification.show(last_word);
}
