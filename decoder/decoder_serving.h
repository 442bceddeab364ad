// The decoding process's side of a run, the same on every system: the run a request asks for,
// with its words sent to the caller as they happen.
#pragma once

#include <cstddef>

#include "decoder_records.h"
#include "run_messages.h"

// Sends one record to the caller, whole.
using RecordSender = void (*)(ChannelRecord kind, const void* payload, size_t size);

// Each message, reason and damage of the run goes to the caller as it happens.
class RecordForwarder final : public RunMessageReceiver {
 public:
  explicit RecordForwarder(RecordSender send) : send_(send) {}
  void message(std::string_view text) override;
  void failed(RunFailure reason, int system_error) override;
  void damage_passed_over() override { send_(ChannelRecord::kDamage, nullptr, 0); }

 private:
  RecordSender send_;
};

// Runs the engine as `request` asks, from descriptor `input` to descriptor `output`, which it
// closes; with either missing (-1) the run fails unstarted. The dither generator goes on from the
// request's, and the end carries where it got to.
RunEnd serve_request(RunRequest& request, int input, int output, RecordForwarder& forwarder);
