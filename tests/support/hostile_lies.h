// For the test build of the decoding process only: the lies a decoding process taken over by its
// recording could tell its parent, chosen by a mark in the input's name ("lie-KIND" somewhere in
// it). The run decodes as usual around the lie.
//
//   lie-seed    an end whose generator value is one off the true one
//   lie-count   a count of draws beyond anything the stream could hold
//   lie-enum    a reason out of the range of reasons
//   lie-cut     an end record one byte short
//   lie-number  its records under another run's number
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "decoder_records.h"
#include "decoder_serving.h"

enum class HostileLie { kNone, kSeed, kCount, kEnum, kCut, kNumber };

inline HostileLie hostile_lie(const char* input_name) {
  const struct {
    const char* mark;
    HostileLie lie;
  } marks[] = {{"lie-seed", HostileLie::kSeed},
               {"lie-count", HostileLie::kCount},
               {"lie-enum", HostileLie::kEnum},
               {"lie-cut", HostileLie::kCut},
               {"lie-number", HostileLie::kNumber}};
  for (const auto& mark : marks) {
    if (std::strstr(input_name, mark.mark) != nullptr) return mark.lie;
  }
  return HostileLie::kNone;
}

// The run's number its records carry.
inline uint32_t lie_number(HostileLie lie, uint32_t run) {
  return lie == HostileLie::kNumber ? run + 7 : run;
}

// What the lie sends before the run decodes.
inline void lie_before(HostileLie lie, uint32_t run, RecordSender send) {
  if (lie == HostileLie::kCount) {
    send(ChannelRecord::kDraws, encode_draws(run, UINT64_C(1) << 62));
  } else if (lie == HostileLie::kEnum) {
    std::vector<unsigned char> payload = encode_failed(run, RunFailure::kOther, 0);
    payload[sizeof run] = 200;
    send(ChannelRecord::kFailed, payload);
  }
}

// The end record the lie sends in place of the true one.
inline std::vector<unsigned char> lie_end(HostileLie lie, uint32_t run, RunEnd end) {
  if (lie == HostileLie::kSeed) end.dither_seed += 1;
  std::vector<unsigned char> payload = encode_end(lie_number(lie, run), end);
  if (lie == HostileLie::kCut) payload.pop_back();
  return payload;
}
