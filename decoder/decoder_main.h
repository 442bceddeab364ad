// The engine's single entry, shaped like a command-line program.
#pragma once

#include <string>

#include "output_file.h"
#include "run_messages.h"

// Decodes argv's input to its output (or the audio device). Returns 0 on success, help, version
// and a stopped run; 1 on any failure. Not re-entrant: runs never overlap.
int decoder_main(int argc, char** argv);

// The same run, whose messages also reach `receiver` (run_messages.h) while they go to standard
// error as always. Runs on the calling thread; `receiver` is called on it, during the call only.
int decoder_main(int argc, char** argv, RunMessageReceiver& receiver);

// What a run that wrote through a descriptor leaves its caller to do with the output.
struct RunOutcome {
  // The run got as far as its output (a run by names would have opened it by then).
  bool output_reached = false;
  OutputEnd end = OutputEnd::kDiscard;
};

// What the caller knows of a run beyond its arguments.
struct RunSetup {
  // The output's name was made by the caller, not named by its user (the window derives it from
  // the input's): only a regular file at that name, or nothing, is written; a link, a pipe or a
  // device there fails the run instead of being written through.
  bool output_name_made = false;
  // Descriptors the caller opened: the run reads the input and writes the output through them
  // and opens nothing by name (the caller checked the names). The output's descriptor is an
  // empty, seekable regular file; the caller ends it (output_file_close, output_file_finish) as
  // `outcome` says. The run closes both.
  int input_descriptor = -1;
  int output_descriptor = -1;
  // With an output descriptor: what the caller must do with the output (nullptr: not wanted).
  RunOutcome* outcome = nullptr;
};

// The same run, with what its caller knows of it; with a receiver for its messages.
int decoder_main(int argc, char** argv, const RunSetup& setup);
int decoder_main(int argc, char** argv, RunMessageReceiver& receiver, const RunSetup& setup);

// True when argv's run reads a named input file and writes a named output (no standard stream,
// playback or range log): a run that a decoding process can make from descriptors. Then `input`
// and `output` are those names. Prints nothing; argv is left as it is.
bool engine_run_files(int argc, char** argv, std::string* input, std::string* output);

// For such a run: whether its output's samples are dithered 16-bit ones, and whether a WAV header
// comes before them. False when argv is no run of two named files.
bool engine_run_output_form(int argc, char** argv, bool* dithers, bool* wav);

// The run's steps that a caller who opens the files itself takes in its place, with the same
// messages and reasons as the run gives (through the calling thread's receiver).
// The names' own checks, before anything is opened: false, having said why, when the output
// would overwrite the input.
bool engine_names_are_safe(const char* input_path, const char* output_path);
// The input named `path` could not be opened; `error` is the system's reason.
void engine_input_unopened(const char* path, int error);
// output_file_open refused `path` (or failed with errno).
void engine_output_unopened(const char* path, OutputRefusal refusal);
// Closes and ends an output the run wrote through a descriptor, as `end` says, for a run that
// ended with `status`. Returns the run's status, 1 when the output could not be made durable or
// put in place.
int engine_end_output(OutputFile* file, const char* path, OutputEnd end, int status);
