// What the desktop around the window learns of a batch: the whole batch's progress on the
// window's taskbar entry while it runs (batch_progress.h), and, when a long batch ends while the
// user looks at another window, one notification with the last word.
#pragma once

#include <QElapsedTimer>
#include <QString>

#include "batch_progress.h"
#include "desktop_notification.h"
#include "launcher_entry.h"

class QWidget;

class BatchDesktopReport {
 public:
  explicit BatchDesktopReport(QWidget* window);

  // Files were queued; a batch begins unless one runs.
  void files_queued();
  // The batch's place on the taskbar entry; `failed` once a file of the batch has failed.
  void show_progress(const BatchProgressReading& reading, bool failed);
  // The batch has ended with `last_word`. Says whether the desktop was notified.
  bool batch_ended(const QString& last_word);

 private:
  QWidget* m_window;
  LauncherEntry m_launcher;
  BatchProgress m_progress;
  DesktopNotification m_notification;
  QElapsedTimer m_batchClock;  // runs while a batch runs
};
