// The command-line form of the engine. A run from one named file to another decodes in the
// confined decoding process beside this program; this process keeps what the output needs (the
// checks at its name, fsync, the owner, the access list, the rename).
#include <sys/stat.h>

#include <string>
#include <string_view>
#include <vector>

#include "decoder_main.h"
#include "decoder_process.h"
#include "dither.h"
#include "ravelin_signals.h"

namespace {

// The run's words as data are not needed: its text reaches standard error as it comes.
class NoReceiver final : public RunMessageReceiver {
  void message(std::string_view) override {}
  void failed(RunFailure, int) override {}
  void damage_passed_over() override {}
};

}  // namespace

int main(int argc, char** argv) {
  install_stop_signals();
  std::string input;
  std::string output;
  int status = 0;
  struct stat read;
  // A pipe or a device named as the input is read here, as it always was.
  if (engine_run_files(argc, argv, &input, &output) && ::stat(input.c_str(), &read) == 0 &&
      S_ISREG(read.st_mode)) {
    DecoderProcess decoder(decoding_program_beside_self());
    NoReceiver receiver;
    RunEventsAsInProcess events(false);
    RelayedRun run(receiver, &events);
    run.start_seed = dither_noise_seed;
    status = decoder.run(std::vector<std::string>(argv, argv + argc), input.c_str(), output.c_str(),
                         false, run);
    if (run.end_accepted) dither_noise_seed = run.end_seed;
  } else {
    // Standard streams, playback, the range log and inputs that are no regular file: in this
    // process, as before.
    status = decoder_main(argc, argv);
  }
  // The conventional status of a run ended by a signal.
  if (stop_signal_received() != 0) return 128 + stop_signal_received();
  return status;
}
