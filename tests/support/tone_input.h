// The plain input of the engine's file tests: a 440 Hz tone, loud enough to be heard, soft
// enough not to clip.
#pragma once

#include <cstdint>

#include "opus_fixtures.h"

namespace test_support {

inline fixtures::LinkSpec tone(std::int64_t frames, int channels = 1) {
  fixtures::LinkSpec link;
  link.channels = channels;
  link.frames = frames;
  link.signal.frequency_hz = 440.0;
  link.signal.amplitude = 0.4;
  return link;
}

}  // namespace test_support
