#include "ravelin_signals.h"

#include <signal.h>
#include <time.h>

#include <atomic>
#include <cerrno>
#include <cstdint>

#include "second_stop.h"
#include "shared_state.h"

namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Written only by the handler, which no stop signal interrupts (its mask holds all three); two
// threads may each run it for copies of one request, and both then take the first's path. The
// first's time is stored before its signal, so a later copy that sees the signal sees the time.
std::atomic<int> g_stop_signal{0};
std::atomic<int64_t> g_first_stop{0};

int64_t monotonic_nanoseconds() {
  struct timespec now = {};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// Runs in signal context: clock_gettime, atomic stores, sigaction and raise are all safe there.
void stop_conversion(int signal_number) {
  const int saved_errno = errno;
  const int64_t now = monotonic_nanoseconds();
  if (g_stop_signal.load() == 0) {
    g_first_stop.store(now);
    g_stop_signal.store(signal_number);
    conversion_active.store(false);
  } else if (is_second_stop(g_first_stop.load(), now)) {
    // The signal's default action ends the process as soon as this handler returns.
    struct sigaction default_action = {};
    default_action.sa_handler = SIG_DFL;
    sigemptyset(&default_action.sa_mask);
    sigaction(signal_number, &default_action, nullptr);
    raise(signal_number);
  }
  errno = saved_errno;
}

}  // namespace

void install_stop_signals() {
  static_assert(std::atomic<bool>::is_always_lock_free, "the handler stores the flag");
  static_assert(std::atomic<int64_t>::is_always_lock_free, "the handler stores the time");
  struct sigaction action = {};
  action.sa_handler = stop_conversion;
  sigemptyset(&action.sa_mask);
  for (const int signal_number : kStopSignals) sigaddset(&action.sa_mask, signal_number);
  // No SA_RESTART: a read blocked on a pipe returns, so the stop is seen at once.
  action.sa_flags = 0;
  for (const int signal_number : kStopSignals) sigaction(signal_number, &action, nullptr);
  signal(SIGXFSZ, SIG_IGN);
}

int stop_signal_received() {
  return g_stop_signal.load();
}

void stop_signals_run_finished() {}
