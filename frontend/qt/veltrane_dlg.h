// The main window: drop Opus files on it and watch them convert.
#pragma once

#include <QDialog>
#include <QIcon>
#include <QRect>
#include <QSize>
#include <QString>
#include <QTimer>
#include <memory>
#include <string>
#include <vector>

#include "app_lifetime.h"
#include "batch_desktop_report.h"
#include "conversion_batch.h"
#include "window_requests.h"
#include "window_state_dump.h"

class QLabel;
class QPushButton;
class SmoothProgressBar;
class StatusLine;

class CVeltraneDlg : public QDialog, public WindowRequestTarget {
  Q_OBJECT

 public:
  // `lifetime` tells whether a close request ends the window or only hides it, and is told while
  // the window runs, so that the last lock can end it. It outlives the window.
  explicit CVeltraneDlg(AppLifetime& lifetime, QWidget* parent = nullptr);
  ~CVeltraneDlg() override;

  // Runs the window modally: shows it and returns once the window has ended (OK, Cancel, the
  // close box, the last lock of a program started for a client, or done()). Hiding the window
  // does not end the run. While a client holds an automation object, OK, Cancel and the close
  // box hide the window instead of ending it.
  int DoModal();

  // WindowRequestTarget: the worker's requests, carried out on this window's thread.
  void show_cancel_button() override;
  void set_status_text(const std::string& text) override;

  // Files and folders named on the command line: queued as if dropped, once the window runs.
  void QueueCommandLineFiles(std::vector<std::string> paths);

  // OK and Enter.
  void accept() override;
  // Cancel and Esc.
  void reject() override;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void changeEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  // Creates the worker's event and starts the worker; once per window.
  void OnInitDialog();
  void OnOK();
  void OnCancel();
  void OnTimer();
  void OnAbout();
  // Range and position from the two progress counters.
  void show_progress();
  // Places every control from its dialog-unit rectangle, with the dialog font's metrics, the
  // units narrowed where the screen has less room than the template needs.
  void place_controls();
  static void place_button(QPushButton* button, QRect place, int window_width);
  // The window's size on its screen, less the frame the window manager adds.
  QSize room_on_screen() const;
  // Lays the window out anew for its screen's room and keeps it on the screen.
  void fit_to_screen();
  // Carries out the worker's waiting requests (queued here from the worker's thread).
  void run_pending_requests();
  void dump_state();
  // Queues dropped or named files and folders, wakes the worker and restarts the tick.
  void queue_paths(const std::vector<std::string>& paths);
  // The queue has run empty: the batch's last word, the finished bar, the details.
  void finish_batch();
  void show_failure_details();
  // Files may have joined the batch of the file shown: its place "(k of n)" follows at once.
  void update_status_place();
  // A file's place in its batch in the user's language; empty when none is shown.
  static QString place_text(BatchPosition position);
  // Names and descriptions for assistive technology.
  void describe_controls();

  // Hides the window when a client holds an object (true), else leaves it to the caller to end it.
  bool hide_for_client();

  AppLifetime& m_lifetime;
  QIcon m_appIcon;
  QPushButton* m_okButton;
  QPushButton* m_cancelButton;
  QPushButton* m_detailsButton;  // in Cancel's place after a batch with failures
  QLabel* m_dropHint;
  SmoothProgressBar* m_progress;
  StatusLine* m_status;
  size_t m_statusIndex = 0;  // the batch place of the file the status line shows
  QTimer m_timer;            // the progress and completion tick
  std::shared_ptr<WindowRequests> m_requests;
  QString m_failureSummary;
  QString m_failureDetails;
  bool m_detailsOnlyDamage = false;
  bool m_followsScreen = false;           // the window's screen changes are followed
  QMetaObject::Connection m_screenWatch;  // the current screen's changes of room
  bool m_initialised = false;
  bool m_ended = false;  // done() has been called since the modal run began
  WindowStateDump m_stateDump;
  BatchDesktopReport m_desktopReport{this};  // the taskbar entry's progress, the last notification
};
