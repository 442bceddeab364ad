// ravelin's answer to being interrupted in a console: Ctrl-C and Ctrl-Break stop the conversion
// as Cancel does, so the output is finished with its true sizes, and the run ends with the status
// a Linux shell reports for the matching signal. A second request (second_stop.h: an event half a
// second or more after the first) ends the process at once.
#include "ravelin_signals.h"

#include <windows.h>

#include <atomic>
#include <cstdint>

#include "second_stop.h"
#include "shared_state.h"

namespace {

// The Linux signal each console event stands for: an interrupt from the keyboard is SIGINT
// (Ctrl-Break too); a closed console is a hang-up; the end of a session is SIGTERM.
constexpr int kInterrupt = 2;
constexpr int kHangUp = 1;
constexpr int kTerminate = 15;

std::atomic<int> g_stop_signal{0};
// When the first event came (GetTickCount64), stored before its signal.
std::atomic<uint64_t> g_first_stop{0};
// Set once the run has finished its output; the system ends the process as soon as the handler
// of a closing console returns, so that handler waits for it.
HANDLE g_run_finished = nullptr;
// The system allows a closing console's handler about five seconds.
constexpr DWORD kCloseWaitMilliseconds = 4500;
// How often a read of the input is cancelled until the run has finished.
constexpr DWORD kCancelPeriodMilliseconds = 20;

// A read of standard input from a pipe that the writer keeps open waits for more data; on Linux
// the signal interrupts it, so the stop is seen at once. Here the pending read is cancelled, and
// again any read begun before the engine saw the stop (it checks between blocks). Only the input
// is touched: the output's last writes go on. Its own thread: the system runs the handlers of
// one event after the other, and a second Ctrl-C must still reach them.
DWORD WINAPI cancel_input_reads(void*) {
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  do {
    CancelIoEx(input, nullptr);
  } while (WaitForSingleObject(g_run_finished, kCancelPeriodMilliseconds) == WAIT_TIMEOUT);
  return 0;
}

BOOL WINAPI stop_conversion(DWORD event) {
  int signal_number = kInterrupt;
  if (event == CTRL_CLOSE_EVENT) {
    signal_number = kHangUp;
  } else if (event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) {
    signal_number = kTerminate;
  }
  const uint64_t now = GetTickCount64();
  if (g_stop_signal.load() != 0) {
    // A second request: the system's default handling ends the process at once.
    if (is_second_stop(static_cast<int64_t>(g_first_stop.load()) * 1'000'000,
                       static_cast<int64_t>(now) * 1'000'000))
      return FALSE;
    // A copy of the first: a console that closes still ends the process when this returns.
    if (signal_number != kInterrupt && g_run_finished != nullptr)
      WaitForSingleObject(g_run_finished, kCloseWaitMilliseconds);
    return TRUE;
  }
  g_first_stop.store(now);
  g_stop_signal.store(signal_number);
  conversion_active.store(false);
  const HANDLE canceller = CreateThread(nullptr, 0, cancel_input_reads, nullptr, 0, nullptr);
  if (canceller != nullptr) CloseHandle(canceller);
  if (signal_number != kInterrupt && g_run_finished != nullptr)
    WaitForSingleObject(g_run_finished, kCloseWaitMilliseconds);
  return TRUE;
}

}  // namespace

void install_stop_signals() {
  g_run_finished = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  SetConsoleCtrlHandler(stop_conversion, TRUE);
}

int stop_signal_received() {
  return g_stop_signal.load();
}

void stop_signals_run_finished() {
  if (g_run_finished != nullptr) SetEvent(g_run_finished);
}
