// Test helpers for the Windows build: temporary folders and child processes, by the system's own
// calls.
#pragma once

#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

namespace windows_test {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
 public:
  TempDir() {
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    for (unsigned attempt = 0;; ++attempt) {
      const std::wstring name = L"veltrane-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                                std::to_wstring(GetTickCount()) + L"-" + std::to_wstring(attempt);
      path_ = base / name;
      if (CreateDirectoryW(path_.c_str(), nullptr)) break;
    }
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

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
