// Noise-shaped dither from float to 16-bit: triangular noise from a linear congruential
// generator, quantisation error fed back through a per-rate shaping filter, and a gate that
// turns digital silence into exact zeros.
//
// Every value this file produces is fixed to the bit, so the arithmetic is written one
// operation at a time in single precision (the library is built with -ffp-contract=off, and
// x86-64 evaluates float expressions in SSE at float precision). Double precision appears only
// in the final rounding.
#include "dither.h"

#include <cstring>

uint32_t dither_noise_seed = 22222;

namespace {

struct ShapingFilter {
  float gain;  // float full scale to 16-bit steps
  float c[4];  // weights of the error history, most recent first
  float d[4];  // weights of the shaping history, most recent first
};

constexpr ShapingFilter kFilter48000 = {
    32753.0f, {2.2374f, -0.7339f, -0.1251f, -0.6033f}, {0.9030f, 0.0116f, -0.5853f, -0.2571f}};
constexpr ShapingFilter kFilter44100 = {
    32753.0f, {2.2061f, -0.4706f, -0.2534f, -0.6214f}, {1.0587f, 0.0676f, -0.6054f, -0.2738f}};
// Plain first-order error feedback for every other rate, the usual 16 kHz included.
constexpr ShapingFilter kFilterFirstOrder = {
    32765.0f, {1.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 0.0f}};

// Silence rule. A frame preceded by more than kNoiseGateFrames all-zero frames gets no noise
// and feeds back no error, so long silences come out as exact zeros; after more than
// kClearShapingFrames the next call also forgets the shaping filter's memory. The count is
// kept no higher than kSilentFramesCap, which changes none of those tests.
constexpr int kNoiseGateFrames = 16;
constexpr int kClearShapingFrames = 64;
constexpr int kSilentFramesCap = 960;

constexpr uint32_t kNoiseMultiplier = 96314165u;
constexpr uint32_t kNoiseIncrement = 907633515u;
constexpr float kTwoToMinus32 = 0x1p-32f;

const ShapingFilter& filter_for_rate(int rate) {
  if (rate == 48000) return kFilter48000;
  if (rate == 44100) return kFilter44100;
  return kFilterFirstOrder;
}

// One sample of one channel. `error` and `shaping` are that channel's four-value histories,
// most recent first. `gated` says the silence rule suppresses noise and error feedback.
template <bool kFirstOrder>
[[gnu::always_inline]] inline int16_t dither_sample(const ShapingFilter& filter, float x,
                                                    float* error, float* shaping, bool gated,
                                                    uint32_t& seed) {
  float filtered;
  if constexpr (kFirstOrder) {
    // With weights 1, 0, 0, 0 and 0, 0, 0, 0 the bracket sum below is exactly e1: every other
    // product is a zero, and adding a zero leaves a value unchanged. Only the sign of a zero
    // result could differ, and no later step can tell the two zeros apart. This holds because
    // both histories stay finite: the limits below keep NaN and infinity out of them.
    filtered = error[0];
  } else {
    filtered = (filter.c[0] * error[0] - filter.d[0] * shaping[0]) +
               (filter.c[1] * error[1] - filter.d[1] * shaping[1]) +
               (filter.c[2] * error[2] - filter.d[2] * shaping[2]) +
               (filter.c[3] * error[3] - filter.d[3] * shaping[3]);
  }
  error[3] = error[2];
  error[2] = error[1];
  error[1] = error[0];
  shaping[3] = shaping[2];
  shaping[2] = shaping[1];
  shaping[1] = shaping[0];
  shaping[0] = filtered;

  const float scaled = x * filter.gain - filtered;

  // Both draws happen for every sample, gated or not, so the sequence never depends on the audio.
  const uint32_t z1 = seed * kNoiseMultiplier + kNoiseIncrement;
  const uint32_t z2 = z1 * kNoiseMultiplier + kNoiseIncrement;
  seed = z2;
  const float u1 = static_cast<float>(z1) * kTwoToMinus32;
  const float u2 = static_cast<float>(z2) * kTwoToMinus32;
  float noise = u1 - u2;
  if (gated) noise = 0.0f;

  float v = noise + scaled;
  // Written so that a NaN lands on the upper limit instead of reaching the integer conversion.
  v = v < 32767.0f ? v : 32767.0f;
  v = v > -32768.0f ? v : -32768.0f;

  // floor(v + 0.5) in double. With v limited to -32768..32767, adding 65536.5 instead keeps
  // the sum positive, so truncation is the floor, and the sum is exact wherever it could
  // matter: for every float in that range the result equals floor(v + 0.5) (checked over all
  // of them). This keeps a library call and a data-dependent branch off the feedback path.
  const int rounded = static_cast<int>(static_cast<double>(v) + 65536.5) - 65536;

  float quantisation_error = 0.0f;
  if (!gated) {
    quantisation_error = static_cast<float>(rounded) - scaled;
    quantisation_error = quantisation_error < 1.5f ? quantisation_error : 1.5f;
    quantisation_error = quantisation_error > -1.5f ? quantisation_error : -1.5f;
  }
  error[0] = quantisation_error;
  return static_cast<int16_t>(rounded);
}

// The frame loop. With kChannels above 0 the channel count is a constant and the histories are
// worked on in locals the compiler can keep in registers; 0 takes `channels` at run time and
// works on the state's arrays directly.
template <bool kFirstOrder, int kChannels>
void dither_frames(const ShapingFilter& filter, DitherState* state, int16_t* output,
                   const float* input, int frames, int channels, int& count, uint32_t& seed) {
  constexpr int kLocal = kChannels > 0 ? 4 * kChannels : 1;
  float local_error[kLocal];
  float local_shaping[kLocal];
  float* error = state->error_history;
  float* shaping = state->shaping_history;
  if constexpr (kChannels > 0) {
    channels = kChannels;
    std::memcpy(local_error, error, sizeof local_error);
    std::memcpy(local_shaping, shaping, sizeof local_shaping);
    error = local_error;
    shaping = local_shaping;
  }

  for (int frame = 0; frame < frames; ++frame) {
    // The count only moves at the end of a frame, so every channel of a frame sees the same gate.
    const bool gated = count > kNoiseGateFrames;
    bool silent = true;
    for (int c = 0; c < channels; ++c) {
      const float x = input[c];
      silent = silent && x == 0.0f;
      output[c] =
          dither_sample<kFirstOrder>(filter, x, error + 4 * c, shaping + 4 * c, gated, seed);
    }
    input += channels;
    output += channels;
    count = silent ? (count < kSilentFramesCap ? count + 1 : kSilentFramesCap) : 0;
  }

  if constexpr (kChannels > 0) {
    std::memcpy(state->error_history, local_error, sizeof local_error);
    std::memcpy(state->shaping_history, local_shaping, sizeof local_shaping);
  }
}

// Picks a loop with the channel count built in for the common mono and stereo cases.
template <bool kFirstOrder>
void dither_channels(const ShapingFilter& filter, DitherState* state, int16_t* output,
                     const float* input, int frames, int channels, int& count, uint32_t& seed) {
  switch (channels) {
    case 1:
      dither_frames<kFirstOrder, 1>(filter, state, output, input, frames, channels, count, seed);
      break;
    case 2:
      dither_frames<kFirstOrder, 2>(filter, state, output, input, frames, channels, count, seed);
      break;
    default:
      dither_frames<kFirstOrder, 0>(filter, state, output, input, frames, channels, count, seed);
      break;
  }
}

}  // namespace

void dither_to_int16(DitherState* state, int16_t* output, const float* input, int frames,
                     int channels) {
  const ShapingFilter& filter = filter_for_rate(state->rate);

  if (state->silent_frames > kClearShapingFrames) {
    for (int i = 0; i < 4 * channels; ++i) state->shaping_history[i] = 0.0f;
  }

  int count = state->silent_frames;
  uint32_t seed = dither_noise_seed;
  if (&filter == &kFilterFirstOrder) {
    dither_channels<true>(filter, state, output, input, frames, channels, count, seed);
  } else {
    dither_channels<false>(filter, state, output, input, frames, channels, count, seed);
  }
  dither_noise_seed = seed;
  state->silent_frames = count < kSilentFramesCap ? count : kSilentFramesCap;
}

uint32_t dither_seed_after(uint32_t seed, uint64_t draws) {
  // The map x -> multiplier * x + increment, and the one built so far for the bits passed.
  uint32_t multiplier = kNoiseMultiplier;
  uint32_t increment = kNoiseIncrement;
  uint32_t built_multiplier = 1;
  uint32_t built_increment = 0;
  while (draws > 0) {
    if ((draws & 1) != 0) {
      built_multiplier = built_multiplier * multiplier;
      built_increment = built_increment * multiplier + increment;
    }
    increment = increment * multiplier + increment;
    multiplier = multiplier * multiplier;
    draws >>= 1;
  }
  return seed * built_multiplier + built_increment;
}
