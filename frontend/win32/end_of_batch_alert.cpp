/*
 * Flashes the taskbar button, then adds and deletes a tray icon whose balloon carries the text; a
 * failed step does not stop the later ones.
 */
#include "end_of_batch_alert.h"

#include <shellapi.h>

#include "desktop_call_log.h"

namespace {

// The tray icon's id among this window's icons.
constexpr UINT kTrayIconId = 1;

// Cuts the text to N - 1 characters and ends it with a null: in a 64-element array, 70 characters
// become the first 63.
template <size_t N>
void copy_text(wchar_t (&target)[N], const std::wstring& text) {
  const size_t length = text.size() < N - 1 ? text.size() : N - 1;
  text.copy(target, length);
  target[length] = L'\0';
}

}  // namespace

void alert_batch_end(HWND window, HICON icon, const std::wstring& last_word) {
  FLASHWINFO flash{};
  flash.cbSize = sizeof(flash);
  flash.hwnd = window;
  flash.dwFlags = FLASHW_TRAY | FLASHW_TIMERNOFG;
  FlashWindowEx(&flash);
  // FlashWindowEx returns the window's earlier state, not success, so a fixed 0 is logged.
  log_desktop_call(L"FlashWindowEx", 0);

  NOTIFYICONDATAW tray{};
  tray.cbSize = sizeof(tray);
  tray.hWnd = window;
  // With hWnd, this identifies the icon to NIM_DELETE below.
  tray.uID = kTrayIconId;
  tray.uFlags = NIF_ICON | NIF_TIP | NIF_INFO;
  tray.hIcon = icon;
  copy_text(tray.szTip, L"Veltrane");
  copy_text(tray.szInfoTitle, L"Veltrane");
  copy_text(tray.szInfo, last_word);
  tray.dwInfoFlags = NIIF_INFO;
  const BOOL added = Shell_NotifyIconW(NIM_ADD, &tray);
  log_desktop_call(L"Shell_NotifyIconW ADD " + last_word, added ? 0 : 1);
  // The balloon stays with the system's notification area; the icon itself does not.
  const BOOL removed = Shell_NotifyIconW(NIM_DELETE, &tray);
  log_desktop_call(L"Shell_NotifyIconW DELETE", removed ? 0 : 1);
}
