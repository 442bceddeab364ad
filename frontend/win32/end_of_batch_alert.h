// The last word of a long batch for a user who looks at another window: the taskbar button
// flashes until the window comes to the front (FlashWindowEx), and a tray balloon gives the last
// word; the tray icon is removed again at once, so none stays behind. Each call is logged
// through desktop_call_log.h.
#pragma once

#include <windows.h>

#include <string>

void alert_batch_end(HWND window, HICON icon, const std::wstring& last_word);
