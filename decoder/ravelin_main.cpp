// The command-line form of the engine.
#include <signal.h>

#include <atomic>

#include "decoder_main.h"
#include "shared_state.h"

namespace {

volatile sig_atomic_t g_stop_signal = 0;

// Ctrl-C, SIGTERM, SIGHUP: stop as Cancel does, so the output is finished with its true sizes.
// SA_RESETHAND leaves the next one to the default action, which ends the process at once.
void stop_conversion(int signal_number) {
  g_stop_signal = signal_number;
  conversion_active.store(false);
}

void install_signal_handlers() {
  static_assert(std::atomic<bool>::is_always_lock_free, "the handler stores the flag");
  struct sigaction action = {};
  action.sa_handler = stop_conversion;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a read blocked on a pipe returns, so the stop is seen at once.
  action.sa_flags = SA_RESETHAND;
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    sigaction(signal_number, &action, nullptr);
  }
  // A file size limit is a write error to report, not a reason to die with the header unwritten.
  signal(SIGXFSZ, SIG_IGN);
}

}  // namespace

int main(int argc, char** argv) {
  install_signal_handlers();
  const int status = decoder_main(argc, argv);
  // The conventional status of a run ended by a signal.
  if (g_stop_signal != 0) return 128 + g_stop_signal;
  return status;
}
