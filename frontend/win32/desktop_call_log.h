// For tests that cannot see the taskbar or the notification area: when the environment variable
// VELTRANE_TASKBAR_LOG names a file, each call the window makes on them is appended to it as a
// line "CALL -> 0xRESULT". Without the variable nothing is written.
#pragma once

#include <string>

void log_desktop_call(const std::wstring& call, long result);
