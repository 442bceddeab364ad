// The command-line form of the engine on Windows. The engine takes UTF-8 arguments; the wide
// command line is converted, so that any file name reaches the engine whole.
#include <windows.h>

#include <string>
#include <vector>

#include "decoder_main.h"
#include "ravelin_signals.h"
#include "wide_text.h"

int wmain(int argc, wchar_t** argv) {
  install_stop_signals();
  std::vector<std::string> arguments;
  arguments.reserve(static_cast<size_t>(argc));
  for (int i = 0; i < argc; ++i) arguments.push_back(to_utf8(argv[i]));
  std::vector<char*> pointers;
  for (std::string& argument : arguments) pointers.push_back(argument.data());
  pointers.push_back(nullptr);
  const int status = decoder_main(argc, pointers.data());
  stop_signals_run_finished();
  // The status a Linux shell gives a run ended by the same signal.
  if (stop_signal_received() != 0) return 128 + stop_signal_received();
  return status;
}
