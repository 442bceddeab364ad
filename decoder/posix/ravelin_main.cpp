// The command-line form of the engine.
#include "decoder_main.h"
#include "ravelin_signals.h"

int main(int argc, char** argv) {
  install_stop_signals();
  const int status = decoder_main(argc, argv);
  // The conventional status of a run ended by a signal.
  if (stop_signal_received() != 0) return 128 + stop_signal_received();
  return status;
}
