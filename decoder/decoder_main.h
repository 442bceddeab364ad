// The engine's single entry, shaped like a command-line program.
#pragma once

#include "run_messages.h"

// Decodes argv's input to its output (or the audio device). Returns 0 on success, help, version
// and a stopped run; 1 on any failure. Not re-entrant: runs never overlap.
int decoder_main(int argc, char** argv);

// The same run, whose messages also reach `receiver` (run_messages.h) while they go to standard
// error as always. Runs on the calling thread; `receiver` is called on it, during the call only.
int decoder_main(int argc, char** argv, RunMessageReceiver& receiver);

// What the caller knows of a run beyond its arguments.
struct RunSetup {
  // The output's name was made by the caller, not named by its user (the window derives it from
  // the input's): only a regular file at that name, or nothing, is written; a link, a pipe or a
  // device there fails the run instead of being written through.
  bool output_name_made = false;
};

// The same run, with what its caller knows of it; with a receiver for its messages.
int decoder_main(int argc, char** argv, const RunSetup& setup);
int decoder_main(int argc, char** argv, RunMessageReceiver& receiver, const RunSetup& setup);
