// The option table, usage text and version banner of decoder_main.
#pragma once

#include "decode_run.h"

enum class OptionScan {
  kRun,          // options read; positionals start at *first_positional
  kExitSuccess,  // help or version printed
  kExitFailure,  // scanner error (diagnostic and usage text printed) or a refused value
};

// Scans argv from its second entry with the scanner fully reset, filling `settings`.
// GNU rules: unambiguous prefixes, "--opt=value", options mixed with positionals, "--" ends.
// `silent`: nothing is printed (a look at what a run would do).
OptionScan scan_options(int argc, char** argv, DecodeSettings& settings, int* first_positional,
                        bool silent = false);

// Usage text, to standard output.
void print_usage();

// One-line version banner, to standard output.
void print_version();
