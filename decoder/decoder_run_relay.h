// The caller's side of a run in the decoding process, the same on every system: what each record
// the process sends does to the run, and how the run ends once its records stop.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "decoder_records.h"
#include "output_file.h"
#include "run_messages.h"

// Passes the run's words on. The run's first reason is the one given, as the engine's own
// channel keeps it; a process that died overrides it.
class RunRelay final : public RunMessageReceiver {
 public:
  explicit RunRelay(RunMessageReceiver& to) : to_(to) {}
  void message(std::string_view text) override { to_.message(text); }
  void failed(RunFailure reason, int system_error) override;
  void damage_passed_over() override { to_.damage_passed_over(); }
  void older_file_kept() override { to_.older_file_kept(); }
  void process_died() { to_.failed(RunFailure::kDecoderStopped, 0); }

 private:
  RunMessageReceiver& to_;
  bool failure_said_ = false;
};

// The run's files, opened as a run by names opens them and with the same words where one cannot
// be: the input by `open_input` (each system's: a file on disk only), the output's temporary.
// False, with nothing left open, when the run ends here.
bool open_run_files(const char* input_path, const char* output_path, bool name_made,
                    FILE* (*open_input)(const char* path), FILE** input, OutputFile** output);

// The request for a run of `arguments` (program name first): this process's dither generator,
// quietness and processors go with it.
RunRequest run_request(const std::vector<std::string>& arguments, bool name_made);

// Applies one record from the decoding process (its kind first, `size` bytes in all) to the run:
// words to `relay`, progress to the shared counters. True when it was the run's end, then in
// `end`.
bool relay_record(const unsigned char* record, size_t size, RunRelay& relay, RunEnd* end);

// What the run's output gets once the records stop, and the run's status. `sent`: the request
// reached the process; `ended`: its end came (`end`), else the process died or went silent and
// has already been ended. `program` names the decoding program, `input_path` the recording.
int finish_relayed_run(RunRelay& relay, bool sent, bool ended, const RunEnd& end,
                       OutputFile* output, const char* program, const char* input_path,
                       const char* output_path);
