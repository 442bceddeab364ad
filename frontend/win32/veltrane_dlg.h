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
#include "conversion_batch.h"
#include "window_requests.h"

class CVeltraneDlg : public WindowRequestTarget {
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

  // WindowRequestTarget: the worker's requests, carried out on this window's thread.
  void show_cancel_button() override;
  void set_status_text(const std::string& text) override;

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

  // Hides the window when a client holds an object (true), else leaves it to the caller to end it.
  bool hide_for_client();
  // Queues dropped or named files and folders, wakes the worker and restarts the tick.
  void queue_paths(const std::vector<std::string>& paths);
  // Range and position from the two progress counters.
  void show_progress();
  // The queue has run empty: the batch's last word, the finished bar, the details.
  void finish_batch();
  // The status line: a file's name and its place in the batch, or a message such as the last
  // word. The name loses its middle to "…" where the line is too narrow; the place stays whole.
  void show_status_file(std::wstring name, std::wstring place);
  void show_status_message(std::wstring text);
  // Files may have joined the batch of the file shown: its place "(k of n)" follows at once.
  void update_status_place();
  // A file's place in its batch in the user's language; empty when none is shown.
  std::wstring place_text(BatchPosition position) const;
  void draw_status();
  // Where the template is larger than the screen's work area, the window and its controls narrow
  // (and flatten) to fit it, buttons keeping their whole text; otherwise nothing changes.
  void fit_to_screen();

  HINSTANCE m_instance;
  AppLifetime& m_lifetime;
  HICON m_appIcon;
  HICON m_smallIcon;
  // The window while it exists.
  HWND m_hWnd = nullptr;
  // Where the worker's requests are posted; null before the window exists and once it is gone.
  std::atomic<HWND> m_requestTarget{nullptr};
  std::shared_ptr<WindowRequests> m_requests;
  std::vector<std::string> m_commandLineFiles;
  std::vector<Words> m_commandLineProblems;
  UINT m_unusedLimitMilliseconds = 0;  // 0: the user is in control, nothing to wait for
  std::wstring m_failureSummary;
  std::wstring m_failureDetails;
  bool m_detailsOnlyDamage = false;
  SIZE m_leastSize{0, 0};      // the window's size from its template, fitted to the screen
  std::wstring m_statusName;   // the file's name, or the message
  std::wstring m_statusPlace;  // "(k of n)", or empty
  size_t m_statusIndex = 0;    // the batch place of the file shown; 0 for a message
  bool m_statusShowsFile = false;
  bool m_initialised = false;
  BatchDesktopReport m_desktopReport;  // the taskbar button's progress, the alert at the end
};
