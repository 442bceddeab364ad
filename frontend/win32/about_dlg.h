// The About box (template 100): the icon, the name and version, and OK.
#pragma once

#include <windows.h>

class CAboutDlg {
 public:
  explicit CAboutDlg(HINSTANCE instance) : m_instance(instance) {}
  // Runs the box modally over `owner`, which is disabled meanwhile.
  INT_PTR DoModal(HWND owner);

 private:
  static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  HINSTANCE m_instance;
};
