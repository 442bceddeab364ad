// What the desktop around the window learns of a batch: its progress on the window's taskbar
// entry while it runs, and, when a long batch ends while the user looks at another window, one
// notification with the last word.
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
  // The bar's place on the taskbar entry; `failed` once a file of the batch has failed.
  void show_progress(int position, int maximum, bool failed);
  // The batch has ended with `last_word`.
  void batch_ended(const QString& last_word);

 private:
  QWidget* m_window;
  LauncherEntry m_launcher;
  DesktopNotification m_notification;
  QElapsedTimer m_batchClock;  // runs while a batch runs
};
