#include "ravelin_signals.h"

#include <signal.h>

#include <atomic>

#include "shared_state.h"

namespace {

volatile sig_atomic_t g_stop_signal = 0;

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Runs in signal context: a lock-free atomic store, a sig_atomic_t write and sigaction. After the
// first, any of the three has its default action (SIGHUP then SIGTERM, as at logout, included).
void stop_conversion(int signal_number) {
  g_stop_signal = signal_number;
  conversion_active.store(false);
  struct sigaction default_action = {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  for (const int other : kStopSignals) sigaction(other, &default_action, nullptr);
}

}  // namespace

void install_stop_signals() {
  static_assert(std::atomic<bool>::is_always_lock_free, "the handler stores the flag");
  struct sigaction action = {};
  action.sa_handler = stop_conversion;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a read blocked on a pipe returns, so the stop is seen at once. The handler
  // leaves the next signal to its default action.
  action.sa_flags = 0;
  for (const int signal_number : kStopSignals) sigaction(signal_number, &action, nullptr);
  signal(SIGXFSZ, SIG_IGN);
}

int stop_signal_received() {
  return g_stop_signal;
}

void stop_signals_run_finished() {}
