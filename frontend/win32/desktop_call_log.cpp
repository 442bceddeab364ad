/*
 * Appends one line and closes the file on each call, dropping the line silently when the file
 * cannot be opened.
 */
#include "desktop_call_log.h"

#include <windows.h>

#include <cstdio>
#include <vector>

void log_desktop_call(const std::wstring& call, long result) {
  constexpr wchar_t kVariable[] = L"VELTRANE_TASKBAR_LOG";
  const DWORD length = GetEnvironmentVariableW(kVariable, nullptr, 0);
  if (length == 0) return;
  std::vector<wchar_t> path(length, L'\0');
  // The sizing call counts the ending null, this one does not: 11, then 10, for a 10-character
  // path.
  if (GetEnvironmentVariableW(kVariable, path.data(), length) != length - 1) return;
  FILE* file = _wfopen(path.data(), L"a");
  if (file == nullptr) return;
  std::fwprintf(file, L"%ls -> 0x%08lx\n", call.c_str(), static_cast<unsigned long>(result));
  std::fclose(file);
}
