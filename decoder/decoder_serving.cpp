#include "decoder_serving.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "decoder_main.h"
#include "dither.h"
#include "file_open.h"
#include "shared_state.h"
#include "usable_cpus.h"

void RecordForwarder::message(std::string_view text) {
  while (!text.empty()) {
    const size_t part = std::min(text.size(), kRecordBytes);
    send_(ChannelRecord::kMessage, text.data(), part);
    text.remove_prefix(part);
  }
}

void RecordForwarder::failed(RunFailure reason, int system_error) {
  const int32_t values[2] = {static_cast<int32_t>(reason), system_error};
  send_(ChannelRecord::kFailed, values, sizeof values);
}

RunEnd serve_request(RunRequest& request, int input, int output, RecordForwarder& forwarder) {
  dither_noise_seed = request.dither_seed;
  limit_usable_cpus(request.cpus);
  runs_quiet.store(request.quiet);
  std::vector<char*> vector;
  for (std::string& argument : request.arguments) vector.push_back(argument.data());
  vector.push_back(nullptr);
  RunOutcome outcome;
  RunSetup setup;
  setup.output_name_made = request.name_made;
  setup.input_descriptor = input;
  setup.output_descriptor = output;
  setup.outcome = &outcome;
  int status = 1;
  if (input < 0 || output < 0) {
    if (input >= 0) close_descriptor(input);
    if (output >= 0) close_descriptor(output);
    forwarder.failed(RunFailure::kOther, 0);
  } else {
    status =
        decoder_main(static_cast<int>(request.arguments.size()), vector.data(), forwarder, setup);
  }
  RunEnd end;
  end.status = status;
  end.output_reached = outcome.output_reached;
  end.end = static_cast<int32_t>(outcome.end);
  end.dither_seed = dither_noise_seed;
  return end;
}
