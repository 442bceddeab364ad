// Noise-shaped dither from float to 16-bit.
#pragma once

#include <cstdint>

struct DitherState {
  float* error_history;    // channels x 4 floats, most recent first; channel c at 4c..4c+3
  float* shaping_history;  // channels x 4 floats, same layout
  int rate;                // output rate in Hz; picks the shaping filter
  int silent_frames;       // all-zero frames in a row so far, at most 960 between calls
};

// Process-wide generator state; 22222 at start, never reset.
extern uint32_t dither_noise_seed;

// Converts `frames` interleaved frames of `channels` floats (full scale +-1.0, already
// soft-clipped) to 16-bit samples in `output`, updating `state` and the seed.
void dither_to_int16(DitherState* state, int16_t* output, const float* input, int frames,
                     int channels);

// The generator's value after `draws` more draws from `seed`, found in O(log draws) steps: a draw
// is one affine map modulo 2^32, and n draws are that map composed with itself n times, which
// squaring builds bit by bit.
uint32_t dither_seed_after(uint32_t seed, uint64_t draws);
