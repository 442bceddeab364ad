// Which files of the last batch did not convert, and why (template 103): the window's last word
// above a read-only list of each file with the engine's messages, and Close.
#pragma once

#include <windows.h>

#include <string>

class CFailureDetailsDlg {
 public:
  explicit CFailureDetailsDlg(HINSTANCE instance) : m_instance(instance) {}
  // Runs the box modally over `owner`, which is disabled meanwhile. `details` has one line per
  // "\n". `only_damage`: every file converted, some with damage; the title says so.
  INT_PTR DoModal(HWND owner, const std::wstring& summary, const std::wstring& details,
                  bool only_damage);

 private:
  static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  HINSTANCE m_instance;
};
