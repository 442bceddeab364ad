/*
 * Runs one requested decode inside the serving process and turns what happens into channel
 * records. serve_request copies the request into process-wide settings, hands the engine its
 * descriptors and the forwarder, and packs the outcome into a RunEnd. Stops are matched to a run
 * by number under a mutex, and progress is read from global counters that keep their values
 * between runs.
 */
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
    // The cut is by bytes, so a multi-byte character may straddle two records; empty text sends
    // none.
    const size_t part = std::min(text.size(), kRecordBytes);
    send_(ChannelRecord::kMessage, encode_message(run_, text.substr(0, part)));
    text.remove_prefix(part);
  }
}

void RecordForwarder::failed(RunFailure reason, int system_error) {
  send_(ChannelRecord::kFailed, encode_failed(run_, reason, system_error));
}

void RecordForwarder::damage_passed_over() {
  send_(ChannelRecord::kDamage, encode_damage(run_));
}

void RecordForwarder::draws_planned(uint64_t draws) {
  send_(ChannelRecord::kDraws, encode_draws(run_, draws));
}

void RunStops::begin(uint32_t run) {
  std::lock_guard lock(mutex_);
  running_ = run;
  // After stop(7), begin(7) leaves the flag false, while begin(8) sets it true.
  conversion_active.store(stopped_ != run);
}

void RunStops::stop(uint32_t run) {
  std::lock_guard lock(mutex_);
  stopped_ = run;
  // Comparing and clearing under one lock keeps a late stop from clearing the flag of a run that
  // begins in between.
  if (run == running_) conversion_active.store(false);
}

void RunStops::end() {
  std::lock_guard lock(mutex_);
  running_ = 0;
}

RunEnd serve_request(RunRequest& request, int input, int output, RecordForwarder& forwarder) {
  dither_noise_seed = request.dither_seed;
  limit_usable_cpus(request.cpus);
  runs_quiet.store(request.quiet);
  std::vector<char*> vector;
  for (std::string& argument : request.arguments) vector.push_back(argument.data());
  // The pointers borrow the request's own strings, which must stay unmoved until decoder_main
  // returns.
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
  end.status = status == 0 ? 0 : 1;
  end.output_reached = outcome.output_reached;
  end.end = outcome.end;
  end.dither_seed = dither_noise_seed;
  return end;
}

void ProgressSender::begin() {
  sent_decoded_ = progress_decoded_samples.load();
  sent_total_ = progress_total_samples.load();
  any_ = false;
}

bool ProgressSender::next(uint32_t run, bool even_unchanged, std::vector<unsigned char>* payload) {
  const int64_t decoded = progress_decoded_samples.load();
  const int64_t total = progress_total_samples.load();
  const bool decoded_moved = decoded != sent_decoded_;
  // At the end, a total the run published is sent even when no block was read.
  const bool total_moved = total != sent_total_;
  // Begun at 500 of 900 with the total now 1200, the final call sends 0 of 1200. Returning false
  // leaves sent_total_ alone, so a total that moved mid-run still counts here.
  if (!decoded_moved && !(even_unchanged && (any_ || total_moved))) return false;
  // Until this run's first block, the decoded count is the last run's.
  *payload = encode_progress(run, any_ || decoded_moved ? decoded : 0, total);
  if (decoded_moved) any_ = true;
  sent_decoded_ = decoded;
  sent_total_ = total;
  return true;
}
