// The command-line form of the engine on Windows. The engine takes UTF-8 arguments; the wide
// command line is converted, so that any file name reaches the engine whole. A run from a file
// on disk to a named output decodes in the confined decoding process; this process keeps what
// the output needs (its temporary, the move into place).
#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

#include "decoder_main.h"
#include "decoder_process.h"
#include "dither.h"
#include "ravelin_signals.h"
#include "wide_text.h"

namespace {

// The run's words as data are not needed: its text reaches standard error as it comes.
class NoReceiver final : public RunMessageReceiver {
  void message(std::string_view) override {}
  void failed(RunFailure, int) override {}
  void damage_passed_over() override {}
};

// A file on a disk, by what its name says: no folder, no device, nothing in the device
// namespace (where a reserved name such as NUL also leads).
bool names_a_file(const std::string& path) {
  const std::wstring wide = to_wide(path);
  if (wide.empty()) return false;
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES ||
      (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0) {
    return false;
  }
  const DWORD needed = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return false;
  std::wstring full(needed, L'\0');
  const DWORD length = GetFullPathNameW(wide.c_str(), needed, full.data(), nullptr);
  if (length == 0 || length >= needed) return false;
  return full.rfind(L"\\\\.\\", 0) != 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  install_stop_signals();
  std::vector<std::string> arguments;
  arguments.reserve(static_cast<size_t>(argc));
  for (int i = 0; i < argc; ++i) arguments.push_back(to_utf8(argv[i]));
  std::vector<char*> pointers;
  for (std::string& argument : arguments) pointers.push_back(argument.data());
  pointers.push_back(nullptr);
  std::string input;
  std::string output;
  int status = 0;
  // A pipe or a device named as the input is read here, as it always was.
  if (engine_run_files(argc, pointers.data(), &input, &output) && names_a_file(input)) {
    DecoderProcess decoder(decoding_program_beside_self());
    NoReceiver receiver;
    RunEventsAsInProcess events(false);
    RelayedRun run(receiver, &events);
    run.start_seed = dither_noise_seed;
    status = decoder.run(arguments, input.c_str(), output.c_str(), false, run);
    if (run.end_accepted) dither_noise_seed = run.end_seed;
  } else {
    // Standard streams, playback, the range log and inputs that are no file: in this process.
    status = decoder_main(argc, pointers.data());
  }
  stop_signals_run_finished();
  // The status a Linux shell gives a run ended by the same signal.
  if (stop_signal_received() != 0) return 128 + stop_signal_received();
  return status;
}
