// Runs of the engine in a confined decoding process of their own (veltrane-decoder, found beside
// the program): the recording's bytes are parsed there, never in the caller's process. One
// process serves run after run and is started again after it dies.
#pragma once

#include <string>
#include <vector>

#include "decoder_run_relay.h"

// The decoding program beside the running program's own file.
std::string decoding_program_beside_self();

class DecoderProcess {
 public:
  explicit DecoderProcess(std::string program);
  ~DecoderProcess();  // ends the process
  DecoderProcess(const DecoderProcess&) = delete;
  DecoderProcess& operator=(const DecoderProcess&) = delete;

  // The run decoder_main(arguments, receiver, {name_made}) makes, with the same reasons, output
  // file and status, from the dither generator's value `run.start_seed`. `arguments` (program
  // name first) name `input_path` and `output_path` last. Here the input is opened (a regular
  // file only) and the output's temporary made and put in place; the process decodes from one to
  // the other. What this process says of the run goes to standard error as the engine says it;
  // what the run in the process says, its progress and its end are `run`'s, for the caller to
  // give out (decoder_run_relay.h): this process's generator and progress stay as they are.
  // A stop (conversion_active cleared, or the run's own) reaches it. A process that dies, sends
  // nothing for the watchdog's time, or sends a record that fails its checks fails this run only
  // (RunFailure::kDecoderStopped), its temporary discarded, and the next run gets a new process.
  // `name_made`: as RunSetup's output_name_made.
  int run(const std::vector<std::string>& arguments, const char* input_path,
          const char* output_path, bool name_made, RelayedRun& run);

  // The decoding process now running, or -1.
  int process_id() const { return process_; }

 private:
  bool start();
  // Ends the process; true when it left a dump, which now has its name.
  bool end();
  // Once the run's records stop, the same on every system (decoder_run_relay.cpp): the
  // abandoned run's leftovers noted, a process that died, went silent or lied ended, and the
  // run's output and status as finish_relayed_run gives them. `start_error`: why the process
  // could not be started or reached, for a run that was not sent.
  int finish_run(RunRelay& relay, bool sent, bool ended, const RunOutputForm& form,
                 OutputFile* output, const char* input_path, const char* output_path,
                 int start_error);

  std::string program_;
  int process_ = -1;
  uint32_t last_run_ = 0;  // the number of the last run sent
  uint32_t leftover_ = 0;  // an abandoned run whose records may still come, or 0
#if defined(_WIN32)
  struct Handles;  // the process, its job, its pipes, its dump file
  Handles* handles_ = nullptr;
#else
  int channel_ = -1;
  int dump_ = -1;  // the unnamed file its crash dump would go to
#endif
};
