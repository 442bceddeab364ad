// The main window: a dialog (template 102) that files and folders are dropped on, with the
// progress of the file being converted, its name and place in the batch, and the batch's last
// word.
#pragma once

#include <windows.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app_lifetime.h"
#include "batch_desktop_report.h"
#include "batch_presenter.h"

// Draws the batch's view (batch_presenter.h) and forwards what the user and the system do; the
// batch itself is the presenter's.
class CVeltraneDlg : private BatchWindow {
 public:
  // `lifetime` tells whether a close request ends the window or only hides it, and is told while
  // the window exists, so that the last lock can end it. It outlives the window.
  CVeltraneDlg(HINSTANCE instance, AppLifetime& lifetime);
  ~CVeltraneDlg();
  CVeltraneDlg(const CVeltraneDlg&) = delete;
  CVeltraneDlg& operator=(const CVeltraneDlg&) = delete;

  // Runs the window modally and returns its result once it has ended (OK, Cancel, Esc, the close
  // box, or the last lock of a program started for a client). While a client holds an
  // automation object, OK, Cancel and the close box hide the window instead, which does not end
  // the run.
  INT_PTR DoModal();

  // Before DoModal. Files and folders named on the command line: queued as if dropped as soon
  // as the window exists.
  void QueueCommandLineFiles(std::vector<std::string> paths);
  // Before DoModal. What the command line gave that the program cannot act on: the window's
  // first word, in the user's language, until the batch's own follows.
  void ShowCommandLineProblems(std::vector<Words> problems);
  // Before DoModal, for a program started for a client: after `limit` without any object or
  // lock, the window ends (the client went away before it asked for its object).
  void EndIfUnusedAfter(std::chrono::milliseconds limit);

 private:
  static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  // True when the message was handled here (no default processing).
  bool OnMessage(UINT message, WPARAM wparam, LPARAM lparam, INT_PTR& result);

  BOOL OnInitDialog();
  void OnSysCommand(WPARAM command);
  void OnPaintIconic();
  void OnDropFiles(HDROP drop);
  void OnTimer(UINT_PTR timer);
  void OnOK();
  void OnCancel();
  void OnDetails();
  void OnDestroy();

  // Hides or ends the window as the presenter decided; true when the window took it (a close
  // box that becomes Cancel is left to the dialog manager's default).
  bool carry_out(WindowAfterEnd end);
  // BatchWindow: the bar, the status line, Cancel, Details, timer 100 and the desktop's report.
  void draw(const BatchView& view) override;
  // The status line: a file's name and its place in the batch, or a message such as the last
  // word. The name loses its middle to "…" where the line is too narrow; the place stays whole.
  void draw_status(const StatusView& status);
  void draw_status();
  // Where the template is larger than the screen's work area, the window and its controls narrow
  // (and flatten) to fit it, buttons keeping their whole text; otherwise nothing changes.
  void fit_to_screen();

  HINSTANCE m_instance;
  HICON m_appIcon;
  HICON m_smallIcon;
  // The window while it exists.
  HWND m_hWnd = nullptr;
  // Where the worker's requests are posted; null before the window exists and once it is gone.
  std::atomic<HWND> m_requestTarget{nullptr};
  std::vector<std::string> m_commandLineFiles;
  std::vector<Words> m_commandLineProblems;
  UINT m_unusedLimitMilliseconds = 0;  // 0: the user is in control, nothing to wait for
  SIZE m_leastSize{0, 0};              // the window's size from its template, fitted to the screen
  std::wstring m_statusName;           // the file's name, or the message, as drawn
  std::wstring m_statusPlace;          // "(k of n)", or empty
  bool m_statusShowsFile = false;
  size_t m_statusSerial = 0;           // the view's status line drawn last
  size_t m_timerStarts = 0;            // the view's starts of timer 100 carried out
  BatchDesktopReport m_desktopReport;  // the taskbar button's progress, the alert at the end
  // Last: it draws into the members above from its first request on.
  BatchPresenter m_presenter;
};
