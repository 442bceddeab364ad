// worker_batch: the window's worker over a batch, as the window converts a drop, in a process of
// its own. Writes to REPORT the batch's last word ("last TEXT"), its details ("details LINE"
// each), its own process id ("self PID") and, each time a file after the first is announced,
// the decoding processes it has started that are alive then ("decoder PID", then "in-job PID"
// for one inside a job).
//
//   worker_batch REPORT FILE...
#include <windows.h>
// After windows.h, which it needs.
#include <tlhelp32.h>

#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "conversion_batch.h"
#include "conversion_event.h"
#include "conversion_queue.h"
#include "conversion_worker.h"
#include "english_words.h"
#include "fake_window.h"
#include "input_walker.h"
#include "shared_state.h"

namespace {

// The decoding processes this process started and that still run.
std::vector<DWORD> decoding_children() {
  std::vector<DWORD> found;
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return found;
  PROCESSENTRY32W entry = {};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot, &entry); more;
       more = Process32NextW(snapshot, &entry)) {
    if (entry.th32ParentProcessID != GetCurrentProcessId() ||
        _wcsicmp(entry.szExeFile, L"veltrane-decoder.exe") != 0) {
      continue;
    }
    const HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, entry.th32ProcessID);
    if (process == nullptr) continue;
    if (WaitForSingleObject(process, 0) == WAIT_TIMEOUT) found.push_back(entry.th32ProcessID);
    CloseHandle(process);
  }
  CloseHandle(snapshot);
  return found;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  std::ofstream report(argv[1], std::ios::binary);
  if (!report) return 2;
  const std::vector<std::string> files(argv + 2, argv + argc);
  report << "self " << GetCurrentProcessId() << "\n";

  FakeWindow window;
  create_conversion_event();
  std::mutex report_mutex;
  int announced = 0;
  window.on_status_text([&](const std::string&) {
    std::lock_guard lock(report_mutex);
    if (++announced < 2) return;
    for (const DWORD child : decoding_children()) {
      report << "decoder " << child << "\n";
      const HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, child);
      BOOL in_job = FALSE;
      if (process != nullptr && IsProcessInJob(process, nullptr, &in_job) && in_job)
        report << "in-job " << child << "\n";
      if (process != nullptr) CloseHandle(process);
    }
  });
  // Queued before the worker starts: each file's place is then shown against the whole batch.
  for (const std::string& path : files) queue_input_path(path);
  if (!start_conversion_worker(window.requests())) return 4;
  conversion_event()->set();
  while (queued_count() != 0) Sleep(1);
  const BatchResult result = conversion_batch().finish();
  std::lock_guard lock(report_mutex);
  report << "last " << test_words::english(completion_words(result)) << "\n";
  const std::string details = test_words::english_details(result);
  for (size_t start = 0; start < details.size();) {
    const size_t end = details.find('\n', start);
    report << "details " << details.substr(start, end - start) << "\n";
    if (end == std::string::npos) break;
    start = end + 1;
  }
  report.flush();
  return report ? 0 : 5;
}
