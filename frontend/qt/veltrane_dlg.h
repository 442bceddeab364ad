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
#include "batch_presenter.h"
#include "window_state_dump.h"

class QLabel;
class QPushButton;
class SmoothProgressBar;
class StatusLine;

// Draws the batch's view (batch_presenter.h) and forwards what the user does; the batch itself is
// the presenter's.
class CVeltraneDlg : public QDialog, private BatchWindow {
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

  // The worker's request as a file begins (the presenter's own, for a test playing the worker).
  void set_status_text(const std::string& text);
  // What the command line gave that the program cannot act on, worded: the status line's first
  // text, until the batch's own follows.
  void ShowCommandLineProblems(const std::string& problems);
  // SIGTERM, SIGINT or SIGHUP: the window ends, as the presenter decides.
  void EndBySignal();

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
  // BatchWindow: the bar, the status line, Cancel, Details, the tick and the desktop's report.
  void draw(const BatchView& view) override;
  void draw_status(const StatusView& status);
  // Hides or ends the window as the presenter decided.
  void carry_out(WindowAfterEnd end);
  // The worker's requests, carried out on this window's thread. A member function, not a lambda:
  // the sanitizers' suppression of Qt's queued call names the member's slot object.
  void run_pending_requests();
  // Places every control from its dialog-unit rectangle, with the dialog font's metrics, the
  // units narrowed where the screen has less room than the template needs.
  void place_controls();
  static void place_button(QPushButton* button, QRect place, int window_width);
  // The window's size on its screen, less the frame the window manager adds.
  QSize room_on_screen() const;
  // Lays the window out anew for its screen's room and keeps it on the screen.
  void fit_to_screen();
  void dump_state();
  void show_failure_details();
  // A file's place in its batch in the user's language; empty when none is shown.
  static QString place_text(const std::optional<Words>& place);
  // Names and descriptions for assistive technology.
  void describe_controls();

  QIcon m_appIcon;
  QPushButton* m_okButton;
  QPushButton* m_cancelButton;
  QPushButton* m_detailsButton;  // in Cancel's place after a batch with failures
  QLabel* m_dropHint;
  SmoothProgressBar* m_progress;
  StatusLine* m_status;
  QTimer m_timer;                         // the progress and completion tick
  size_t m_timerStarts = 0;               // the view's starts of the tick carried out
  size_t m_statusSerial = 0;              // the view's status line drawn last
  bool m_followsScreen = false;           // the window's screen changes are followed
  QMetaObject::Connection m_screenWatch;  // the current screen's changes of room
  bool m_ended = false;                   // done() has been called since the modal run began
  WindowStateDump m_stateDump;
  BatchDesktopReport m_desktopReport{this};  // the taskbar entry's progress, the last notification
  // Last: it draws into the members above from its first request on.
  BatchPresenter m_presenter;
};
