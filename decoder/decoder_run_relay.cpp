#include "decoder_run_relay.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>

#include "decode_run.h"
#include "decoder_main.h"
#include "decoder_process.h"
#include "dither.h"
#include "engine_messages.h"
#include "shared_state.h"
#include "usable_cpus.h"

namespace {

// The highest output rate a run takes; the engine turns any other into 48000.
constexpr uint64_t kHighestRate = 192000;

// Bytes of a WAV file looked at for its data chunk: the engine's header is 44 or 68 bytes.
constexpr size_t kHeaderLookBytes = 4096;

uint32_t read_u32(const unsigned char* bytes) {
  return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
         static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

// The 16-bit samples the output holds, from its size and, for a WAV file, where its data chunk
// starts. -1 when the file cannot be read back (a pipe or a device: nothing to check it by); -2
// when it is no WAV file where the run writes one, which no honest run leaves.
int64_t samples_held(const OutputFile* output, bool wav) {
  unsigned char head[kHeaderLookBytes];
  size_t got = 0;
  int64_t length = 0;
  if (!output_file_read_back(output, head, sizeof head, &got, &length)) return -1;
  int64_t data_at = 0;
  if (wav) {
    if (got < 12 || std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0)
      return -2;
    size_t at = 12;
    for (;;) {
      if (got < at + 8) return -2;
      const uint32_t chunk = read_u32(head + at + 4);
      if (std::memcmp(head + at, "data", 4) == 0) break;
      if (chunk > kHeaderLookBytes) return -2;
      at += 8 + chunk + (chunk & 1);
    }
    data_at = static_cast<int64_t>(at) + 8;
  }
  if (length < data_at) return -2;
  return (length - data_at) / 2;
}

}  // namespace

void RunEventsAsInProcess::process_text(std::string_view text) {
  // Where standard error is buffered (a Windows program's, into a file or pipe), the text still
  // reaches the log when it is said.
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

void RunEventsAsInProcess::progress(int64_t decoded, int64_t total) {
  if (!publish_progress_) return;
  progress_decoded_samples.store(decoded);
  progress_total_samples.store(total);
}

RunOutputForm run_output_form(const std::vector<std::string>& arguments) {
  std::vector<std::string> copies = arguments;
  std::vector<char*> vector;
  for (std::string& copy : copies) vector.push_back(copy.data());
  vector.push_back(nullptr);
  RunOutputForm form;
  engine_run_output_form(static_cast<int>(copies.size()), vector.data(), &form.dithers, &form.wav);
  return form;
}

bool open_run_files(const char* input_path, const char* output_path, bool name_made,
                    FILE* (*open_input)(const char* path), FILE** input, OutputFile** output) {
  if (!engine_names_are_safe(input_path, output_path)) return false;
  *input = open_input(input_path);
  if (*input == nullptr) {
    engine_input_unopened(input_path, errno);
    return false;
  }
  OutputRefusal refusal = OutputRefusal::kNone;
  *output = output_file_open(output_path, *input, name_made, &refusal);
  if (*output == nullptr) {
    engine_output_unopened(output_path, refusal);
    std::fclose(*input);
    *input = nullptr;
    return false;
  }
  return true;
}

RunRequest run_request(uint32_t number, uint32_t seed, const std::vector<std::string>& arguments,
                       bool name_made) {
  RunRequest request;
  request.run = number;
  request.dither_seed = seed;
  request.quiet = runs_quiet.load();
  request.arguments = arguments;
  request.name_made = name_made;
  request.cpus = static_cast<uint8_t>(std::min(usable_cpu_count(), 255));
  return request;
}

uint64_t most_dither_draws(int64_t stream_bytes) {
  const uint64_t bytes = stream_bytes > 0 ? static_cast<uint64_t>(stream_bytes) : 0;
  const uint64_t per_byte = 2 * kMaxChannels * kBlockFrames * (kHighestRate / 48000);
  if (bytes > std::numeric_limits<uint64_t>::max() / per_byte)
    return std::numeric_limits<uint64_t>::max();
  return bytes * per_byte;
}

RunRelay::RunRelay(RelayedRun& run, uint32_t number, uint32_t leftover, int64_t stream_bytes)
    : run_(run),
      number_(number),
      leftover_(leftover),
      most_draws_(most_dither_draws(stream_bytes)),
      most_frames_(stream_bytes > 0 &&
                           stream_bytes < std::numeric_limits<int64_t>::max() / kBlockFrames
                       ? stream_bytes * kBlockFrames
                   : stream_bytes > 0 ? std::numeric_limits<int64_t>::max()
                                      : 0) {}

void RunRelay::failed(RunFailure reason, int system_error) {
  if (failure_said_) return;
  failure_said_ = true;
  run_.receiver.failed(reason, system_error);
}

RunRelay::Verdict RunRelay::take(const unsigned char* data, size_t size) {
  ChildRecord record;
  if (!decode_child_record(data, size, &record)) return Verdict::kRefused;
  // An abandoned run's last records: passed over until its end.
  if (leftover_ != 0 && record.run == leftover_) {
    if (record.kind == ChannelRecord::kEnd) leftover_ = 0;
    return Verdict::kGoOn;
  }
  if (record.run != number_) return Verdict::kRefused;
  switch (record.kind) {
    case ChannelRecord::kMessage:
      if (run_.events != nullptr) run_.events->process_text(record.text);
      run_.receiver.message(record.text);
      return Verdict::kGoOn;
    case ChannelRecord::kFailed:
      // Only this process may say that the process stopped.
      if (record.reason == RunFailure::kDecoderStopped) return Verdict::kRefused;
      failed(record.reason, record.system_error);
      return Verdict::kGoOn;
    case ChannelRecord::kDamage: run_.receiver.damage_passed_over(); return Verdict::kGoOn;
    case ChannelRecord::kProgress:
      if (record.decoded > most_frames_) return Verdict::kRefused;
      if (run_.events != nullptr) run_.events->progress(record.decoded, record.total);
      return Verdict::kGoOn;
    case ChannelRecord::kDraws:
      // Once a run, and no more than its stream can hold.
      if (run_.draws >= 0 || record.draws > most_draws_) return Verdict::kRefused;
      run_.draws = static_cast<int64_t>(record.draws);
      return Verdict::kGoOn;
    case ChannelRecord::kEnd: end_ = record.end; return Verdict::kEnded;
    default: return Verdict::kRefused;
  }
}

int finish_relayed_run(RunRelay& relay, bool sent, bool ended, const RunOutputForm& form,
                       OutputFile* output, const char* program, const char* input_path,
                       const char* output_path) {
  RelayedRun& run = relay.run();
  if (run.abandoned) {
    // Not wanted: gone without a word, whatever the process says of it later.
    output_file_close(output, false);
    output_file_finish(output, OutputEnd::kDiscard, nullptr);
    return 1;
  }
  if (!sent) {
    relay.failed(RunFailure::kDecoderStopped, 0);
    say_program_unstarted(program, errno);
    return engine_end_output(output, output_path, OutputEnd::kDiscard, 1);
  }
  const RunEnd& end = relay.end();
  if (ended && end.status == 0) {
    // The end's generator value must be the start's moved on by two draws for every sample the
    // run dithered into the file, and by none where it made none.
    int64_t samples = 0;
    if (end.output_reached && form.dithers) samples = samples_held(output, form.wav);
    if (samples == -2 ||
        (samples >= 0 &&
         end.dither_seed !=
             dither_seed_after(run.start_seed, 2 * static_cast<uint64_t>(samples)))) {
      ended = false;
      run.process_lied = true;
    }
  }
  if (!ended) {
    run.process_ended = true;
    relay.failed(RunFailure::kDecoderStopped, 0);
    engine_message("The decoding process ended while it decoded '%s'.\n", input_path);
    return engine_end_output(output, output_path, OutputEnd::kDiscard, 1);
  }
  run.end_accepted = true;
  run.end_seed = end.dither_seed;
  if (!end.output_reached) {
    // As a run by names, which would not have opened the output yet: nothing more is said.
    output_file_close(output, false);
    output_file_finish(output, OutputEnd::kDiscard, nullptr);
    return end.status;
  }
  return engine_end_output(output, output_path, end.end, end.status);
}

int DecoderProcess::finish_run(RunRelay& relay, bool sent, bool ended, const RunOutputForm& form,
                               OutputFile* output, const char* input_path, const char* output_path,
                               int start_error) {
  RelayedRun& run = relay.run();
  if (!run.abandoned) leftover_ = relay.leftover_done() ? 0 : leftover_;
  if (sent && !ended && !run.abandoned) run.dump_written = end();
  errno = start_error;
  const int status = finish_relayed_run(relay, sent, ended, form, output, program_.c_str(),
                                        input_path, output_path);
  // A process whose end did not fit its file is ended as one that lied.
  if (run.process_lied && process_ > 0) run.dump_written = end();
  return status;
}

void say_program_unstarted(const char* program, int error) {
  engine_message(
      "cannot start the decoding program '%s' (%s); it is installed beside the program that "
      "uses it.\n",
      program, std::strerror(error));
}
