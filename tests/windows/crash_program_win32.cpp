// Faults on request, so the tests can watch the crash filter from outside. It carries the crash
// handler exactly as ravelin.exe does.
//
//   crash_program MODE
//
// MODE: null-write, worker-null-write, bad-copy, two-threads, version-tag, and two-threads with
// a dump writer that works for longer than a stuck one may wait (two-threads-slow-writer) or
// that never finishes (two-threads-stuck-writer).
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "sehexceptionhandler.h"

namespace {

int* volatile g_nowhere = nullptr;

[[gnu::noinline]] void write_through_null_pointer() {
  *g_nowhere = 42;
}

// A too-small buffer for the run time's checked copy. Wine's msvcrt.dll returns ERANGE here
// without calling the handler, so the run time's registered handler is then called as a run time
// that does call it would.
[[gnu::noinline]] void copy_into_small_buffer() {
  char small[8];
  if (strcpy_s(small, sizeof small, "a path that does not fit") != 0) {
    const _invalid_parameter_handler handler = _get_invalid_parameter_handler();
    if (handler != nullptr) handler(L"strcpy_s", L"strcpy_s", L"crash_program_win32.cpp", 0, 0);
  }
  std::puts(small);
}

std::atomic<int> g_ready{0};

[[gnu::noinline]] void racing_fault(int which) {
  g_ready.fetch_add(1);
  while (g_ready.load() < 2) {
  }
  *g_nowhere = which;
}

MiniDumpWriteDumpFunction g_realWriter = nullptr;

// Keeps the processor busy for longer than a writer that made no progress is waited for, as a
// dump on a loaded machine may, then writes the dump.
BOOL WINAPI slow_writer(HANDLE process, DWORD process_id, HANDLE file, MINIDUMP_TYPE type,
                        PMINIDUMP_EXCEPTION_INFORMATION exception,
                        PMINIDUMP_USER_STREAM_INFORMATION user_streams,
                        PMINIDUMP_CALLBACK_INFORMATION callback) {
  const ULONGLONG start = GetTickCount64();
  volatile uint64_t work = 0;
  while (GetTickCount64() - start < 15000) work = work + 1;
  return g_realWriter(process, process_id, file, type, exception, user_streams, callback);
}

// A writer stuck on a lock that the other faulting thread holds: it never returns.
BOOL WINAPI stuck_writer(HANDLE, DWORD, HANDLE, MINIDUMP_TYPE, PMINIDUMP_EXCEPTION_INFORMATION,
                         PMINIDUMP_USER_STREAM_INFORMATION, PMINIDUMP_CALLBACK_INFORMATION) {
  Sleep(INFINITE);
  return FALSE;
}

void two_threads_fault() {
  std::thread first(racing_fault, 1);
  std::thread second(racing_fault, 2);
  first.join();
  second.join();
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "null-write") {
    write_through_null_pointer();
  } else if (mode == "worker-null-write") {
    std::thread(write_through_null_pointer).join();
  } else if (mode == "bad-copy") {
    copy_into_small_buffer();
  } else if (mode == "two-threads") {
    two_threads_fault();
  } else if (mode == "two-threads-slow-writer" || mode == "two-threads-stuck-writer") {
    g_realWriter = g_miniDumpWriteDump;
    g_miniDumpWriteDump = mode == "two-threads-slow-writer" ? slow_writer : stuck_writer;
    two_threads_fault();
  } else if (mode == "version-tag") {
    std::printf("%ls\n", BuildVersionTag().c_str());
    return 0;
  } else {
    std::fprintf(stderr, "unknown mode\n");
    return 2;
  }
  std::puts("not reached");
  return 3;
}
