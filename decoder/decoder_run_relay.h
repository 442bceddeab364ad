// The caller's side of a run in the decoding process, the same on every system: what each record
// the process sends does to the run, and how the run ends once its records stop.
//
// The process may have been taken over by the recording it reads, so nothing it says is taken on
// trust: every record is checked before it is used, and one that fails ends the process as a
// crash would, failing its file alone.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "decoder_records.h"
#include "output_file.h"
#include "run_messages.h"

// What a run's caller hears as the run goes, on the calling thread. Nothing of it has reached
// the user: the caller decides what to show and when.
class RelayedRunEvents {
 public:
  virtual ~RelayedRunEvents() = default;
  // Text the run in the process wrote to its standard error, in order.
  virtual void process_text(std::string_view text) = 0;
  // The run's progress: progress_decoded_samples and progress_total_samples as the process keeps
  // them.
  virtual void progress(int64_t decoded, int64_t total) = 0;
};

// What a run of the engine in this process does with them: its text goes to standard error where
// the engine writes it, and, with `publish_progress`, its progress to the shared counters.
class RunEventsAsInProcess final : public RelayedRunEvents {
 public:
  explicit RunEventsAsInProcess(bool publish_progress) : publish_progress_(publish_progress) {}
  void process_text(std::string_view text) override;
  void progress(int64_t decoded, int64_t total) override;

 private:
  bool publish_progress_;
};

// A run in a decoding process: what it starts from and what it came to, its own and not the
// calling process's (whose dither generator and progress it leaves alone).
struct RelayedRun {
  explicit RelayedRun(RunMessageReceiver& words, RelayedRunEvents* heard = nullptr)
      : receiver(words), events(heard) {}
  RelayedRun(const RelayedRun&) = delete;
  RelayedRun& operator=(const RelayedRun&) = delete;

  // In. The run's words as data (messages, its reason, damage, an older file kept), also what
  // this process says of the run.
  RunMessageReceiver& receiver;
  RelayedRunEvents* events;
  // The dither generator's value the run starts from.
  uint32_t start_seed = 0;

  // Set from any thread while the run goes. A stop ends the run as Cancel does (what it wrote is
  // kept as a finished file); abandoning ends it at once, its output discarded and its end not
  // waited for.
  std::atomic<bool> stop_requested{false};
  std::atomic<bool> abandon_requested{false};

  // Out, once the run has returned.
  bool abandoned = false;
  // The run's end came and passed every check: end_seed is then the generator's value after it.
  bool end_accepted = false;
  uint32_t end_seed = 0;
  // The dither draws the process said, before its decode loop, the run would make if nothing
  // went wrong; -1 when it said none.
  int64_t draws = -1;
  // A record failed its checks, or the end did not fit the file: the process was ended.
  bool process_lied = false;
  // The process died or lied on this run, and was ended.
  bool process_ended = false;
  // It left a crash dump, now in the dump folder under its name.
  bool dump_written = false;
};

// What the parent knows of a run's output before the run: whether its samples are dithered 16-bit
// ones, and whether they follow a WAV header.
struct RunOutputForm {
  bool dithers = true;
  bool wav = true;
};

// The form of the output of a run of `arguments` (program name first).
RunOutputForm run_output_form(const std::vector<std::string>& arguments);

// The run's files, opened as a run by names opens them and with the same words where one cannot
// be: the input by `open_input` (each system's: a file on disk only), the output's temporary.
// False, with nothing left open, when the run ends here.
bool open_run_files(const char* input_path, const char* output_path, bool name_made,
                    FILE* (*open_input)(const char* path), FILE** input, OutputFile** output);

// The request for run `number` of `arguments` (program name first), starting from `seed`; this
// process's quietness and processors go with it.
RunRequest run_request(uint32_t number, uint32_t seed, const std::vector<std::string>& arguments,
                       bool name_made);

// Most dither draws a stream of `stream_bytes` bytes can call for: every Opus packet is a byte at
// least and 120 ms at most, at the highest output rate and channel count.
uint64_t most_dither_draws(int64_t stream_bytes);

// A run's records as they come, checked.
class RunRelay final : public RunMessageReceiver {
 public:
  // `number`: the run's; `leftover`: an abandoned run's whose records may still come (0: none);
  // `stream_bytes`: the input's size.
  RunRelay(RelayedRun& run, uint32_t number, uint32_t leftover, int64_t stream_bytes);

  // What this process itself says of the run, as a run by names would say it.
  void message(std::string_view text) override { run_.receiver.message(text); }
  void failed(RunFailure reason, int system_error) override;
  void damage_passed_over() override { run_.receiver.damage_passed_over(); }
  void older_file_kept() override { run_.receiver.older_file_kept(); }

  enum class Verdict {
    kGoOn,     // a record of the run, or a leftover of an abandoned one
    kEnded,    // the run's end, in `end()`
    kRefused,  // the record failed its checks
  };
  Verdict take(const unsigned char* record, size_t size);

  const RunEnd& end() const { return end_; }
  // The abandoned run's records are all in (its end came).
  bool leftover_done() const { return leftover_ == 0; }

  RelayedRun& run() { return run_; }

 private:
  RelayedRun& run_;
  const uint32_t number_;
  uint32_t leftover_;
  const uint64_t most_draws_;
  const int64_t most_frames_;
  bool failure_said_ = false;
  RunEnd end_;
};

// What the run's output gets once the records stop, and the run's status. `sent`: the request
// reached the process; `ended`: its end came (`relay.end()`), else the process died, went silent
// or lied, and has already been ended. `program` names the decoding program, `input_path` the
// recording. An end that does not fit the output (its generator's value against the samples the
// file holds) counts as a lie: the file fails as if the process had died.
int finish_relayed_run(RunRelay& relay, bool sent, bool ended, const RunOutputForm& form,
                       OutputFile* output, const char* program, const char* input_path,
                       const char* output_path);

// The words for a decoding program that could not be started, `error` the system's reason.
void say_program_unstarted(const char* program, int error);
