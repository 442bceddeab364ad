#include "decoder_run_relay.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "decoder_main.h"
#include "dither.h"
#include "engine_messages.h"
#include "shared_state.h"
#include "usable_cpus.h"

void RunRelay::failed(RunFailure reason, int system_error) {
  if (failure_said_) return;
  failure_said_ = true;
  to_.failed(reason, system_error);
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

RunRequest run_request(const std::vector<std::string>& arguments, bool name_made) {
  RunRequest request;
  request.dither_seed = dither_noise_seed;
  request.quiet = runs_quiet.load();
  request.arguments = arguments;
  request.name_made = name_made;
  request.cpus = static_cast<uint8_t>(std::min(usable_cpu_count(), 255));
  return request;
}

bool relay_record(const unsigned char* record, size_t size, RunRelay& relay, RunEnd* end) {
  if (size == 0) return false;
  const unsigned char* data = record + 1;
  const size_t length = size - 1;
  switch (static_cast<ChannelRecord>(record[0])) {
    case ChannelRecord::kMessage:
      relay.message(std::string_view(reinterpret_cast<const char*>(data), length));
      return false;
    case ChannelRecord::kFailed: {
      int32_t values[2] = {};
      if (length == sizeof values) std::memcpy(values, data, sizeof values);
      relay.failed(static_cast<RunFailure>(values[0]), values[1]);
      return false;
    }
    case ChannelRecord::kDamage: relay.damage_passed_over(); return false;
    case ChannelRecord::kProgress: {
      int64_t values[2] = {};
      if (length != sizeof values) return false;
      std::memcpy(values, data, sizeof values);
      progress_decoded_samples.store(values[0]);
      progress_total_samples.store(values[1]);
      return false;
    }
    case ChannelRecord::kEnd:
      if (length != sizeof *end) return false;
      std::memcpy(end, data, sizeof *end);
      return true;
    default: return false;
  }
}

int finish_relayed_run(RunRelay& relay, bool sent, bool ended, const RunEnd& end,
                       OutputFile* output, const char* program, const char* input_path,
                       const char* output_path) {
  if (!sent) {
    relay.process_died();
    engine_system_error(program);
    return engine_end_output(output, output_path, OutputEnd::kDiscard, 1);
  }
  if (!ended) {
    relay.process_died();
    engine_message("The decoding process ended while it decoded '%s'.\n", input_path);
    return engine_end_output(output, output_path, OutputEnd::kDiscard, 1);
  }
  dither_noise_seed = end.dither_seed;
  if (!end.output_reached) {
    // As a run by names, which would not have opened the output yet: nothing more is said.
    output_file_close(output, false);
    output_file_finish(output, OutputEnd::kDiscard, nullptr);
    return end.status;
  }
  return engine_end_output(output, output_path, static_cast<OutputEnd>(end.end), end.status);
}
