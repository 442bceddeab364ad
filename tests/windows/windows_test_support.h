// Test helpers for the Windows build: child processes, by the system's own calls, and the
// temporary folders every build's tests share.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "temp_dir.h"

namespace windows_test {

using test_support::TempDir;

// Runs `command_line` with the parent's environment plus `extra` ("NAME=value" entries) and
// returns its exit code, or kNotStarted.
inline constexpr DWORD kNotStarted = 0xFFFFFFFF;
inline DWORD run_process(const std::wstring& command_line, const std::vector<std::wstring>& extra) {
  std::wstring environment;
  for (const std::wstring& entry : extra) environment += entry + L'\0';
  wchar_t* inherited = GetEnvironmentStringsW();
  for (const wchar_t* entry = inherited; *entry != L'\0'; entry += wcslen(entry) + 1)
    environment += std::wstring(entry) + L'\0';
  FreeEnvironmentStringsW(inherited);
  environment += L'\0';

  std::wstring mutable_line = command_line;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, mutable_line.data(), nullptr, nullptr, FALSE,
                      CREATE_UNICODE_ENVIRONMENT, environment.data(), nullptr, &startup,
                      &process)) {
    return kNotStarted;
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return code;
}

}  // namespace windows_test
