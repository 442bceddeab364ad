// The window's entry in the desktop's task manager or dock: the batch's progress on it, through
// the launcher-entry signal on the session bus (com.canonical.Unity.LauncherEntry, which KDE
// Plasma's task manager and GNOME's docks follow). The entry is the installed desktop entry's.
#pragma once

#include <QString>

class LauncherEntry {
 public:
  // `desktop_file_id` as installed: "veltrane.desktop".
  explicit LauncherEntry(QString desktop_file_id);

  // Shows `fraction` (0..1) of the work done; `urgent` asks for the user's eye (a file failed).
  // Says nothing when neither has changed since the last call.
  void show_progress(double fraction, bool urgent);
  // No progress and no urgency on the entry any more.
  void clear();

 private:
  void send(double fraction, bool visible, bool urgent);

  QString m_appUri;
  bool m_shown = false;
  int m_lastPermille = -1;
  bool m_lastUrgent = false;
};
