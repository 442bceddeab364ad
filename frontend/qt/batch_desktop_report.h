// What the desktop around the window learns of a batch: the whole batch's progress on the
// window's taskbar entry while it runs (its share, from the presenter: batch_presenter.h), and,
// when a long batch ends while the user looks at another window, one notification with the last
// word.
#pragma once

#include <QElapsedTimer>
#include <QString>

#include "desktop_notification.h"
#include "launcher_entry.h"

class QWidget;

class BatchDesktopReport {
 public:
  explicit BatchDesktopReport(QWidget* window);

  // Files were queued; a batch begins unless one runs.
  void files_queued();
  // The batch's share done (0..1) on the taskbar entry; `failed` once a file of it has failed.
  void show_progress(double share, bool failed);
  // The batch has ended with `last_word`. Says whether the desktop was notified.
  bool batch_ended(const QString& last_word);

 private:
  QWidget* m_window;
  LauncherEntry m_launcher;
  DesktopNotification m_notification;
  QElapsedTimer m_batchClock;  // runs while a batch runs
};
