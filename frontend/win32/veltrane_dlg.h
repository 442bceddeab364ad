// The main window: a dialog (template 102) that files are dropped on, with the progress of the
// file being converted and its name.
#pragma once

#include <windows.h>

#include <atomic>
#include <memory>
#include <string>

#include "window_requests.h"

class CVeltraneDlgAutoProxy;

class CVeltraneDlg : public WindowRequestTarget {
 public:
  explicit CVeltraneDlg(HINSTANCE instance);
  // Clears the attached automation object's link back to this window.
  ~CVeltraneDlg();
  CVeltraneDlg(const CVeltraneDlg&) = delete;
  CVeltraneDlg& operator=(const CVeltraneDlg&) = delete;

  // Runs the window modally and returns its result once it has ended. Hiding the window (a close
  // request while an automation object is attached) does not end the run.
  INT_PTR DoModal();
  // Ends the modal run from this thread, as the application does when its last automation
  // client has gone.
  void EndDialog(INT_PTR result);
  bool IsWindowEnabled() const;

  // The automation object attached to this window, or none. While one is attached, OK, Cancel
  // and the close box hide the window instead of ending it.
  CVeltraneDlgAutoProxy* m_attachedProxy = nullptr;
  // The window while it exists.
  HWND m_hWnd = nullptr;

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
  void OnTimer();
  void OnOK();
  void OnCancel();
  void OnDestroy();

  HINSTANCE m_instance;
  HICON m_appIcon;
  HICON m_smallIcon;
  // Where the worker's requests are posted; null before the window exists and once it is gone.
  std::atomic<HWND> m_requestTarget{nullptr};
  std::shared_ptr<WindowRequests> m_requests;
  bool m_initialised = false;
};
