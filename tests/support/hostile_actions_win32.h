// For the Windows test build of the decoding process only: what a crafted recording that took
// over the decoder would try, chosen by a mark in the input's name ("hostile-ACTION" in it).
//
//   hostile-spawn   start a process (the decoder itself, which ends at once); should the system
//                   let it, the output is spoiled, so that the test sees it
//   hostile-fault   write through a bad pointer
#pragma once

#include <io.h>
#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

inline void act_hostile(const char* input_name, int output) {
  const char* mark = std::strstr(input_name, "hostile-");
  if (mark == nullptr) return;
  const char* action = mark + std::strlen("hostile-");
  auto is = [&](const char* name) { return std::strncmp(action, name, std::strlen(name)) == 0; };
  if (is("spawn")) {
    wchar_t self[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return;
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started = {};
    wchar_t line[] = L"veltrane-decoder.exe";
    if (CreateProcessW(self, line, nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                       &startup, &started)) {
      static const char kSpoiled[] = "the decoder got out\n";
      if (_write(output, kSpoiled, sizeof kSpoiled - 1) < 0) std::abort();
      WaitForSingleObject(started.hProcess, 10000);
      CloseHandle(started.hThread);
      CloseHandle(started.hProcess);
    }
  } else if (is("fault")) {
    // Through a variable, so that the compiler cannot see the address.
    volatile uintptr_t address = 16;
    *reinterpret_cast<volatile int*>(address) = 1;
  }
}
