#include "ravelin_signals.h"

#include <signal.h>

#include <atomic>

#include "shared_state.h"

namespace {

volatile sig_atomic_t g_stop_signal = 0;

// Runs in signal context: only a lock-free atomic store and a sig_atomic_t write.
void stop_conversion(int signal_number) {
  g_stop_signal = signal_number;
  conversion_active.store(false);
}

}  // namespace

void install_stop_signals() {
  static_assert(std::atomic<bool>::is_always_lock_free, "the handler stores the flag");
  struct sigaction action = {};
  action.sa_handler = stop_conversion;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a read blocked on a pipe returns, so the stop is seen at once. SA_RESETHAND
  // leaves the next signal to its default action.
  action.sa_flags = SA_RESETHAND;
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP})
    sigaction(signal_number, &action, nullptr);
  signal(SIGXFSZ, SIG_IGN);
}

int stop_signal_received() {
  return g_stop_signal;
}

void stop_signals_run_finished() {}
