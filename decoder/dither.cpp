// Placeholder until the shaped dither lands: plain rounding.
#include "dither.h"

#include <cmath>

uint32_t dither_noise_seed = 22222;

void dither_to_int16(DitherState*, int16_t* output, const float* input, int frames, int channels) {
  for (int i = 0; i < frames * channels; ++i) {
    float y = input[i] * 32768.0f;
    y = y < 32767.0f ? y : 32767.0f;
    y = y > -32768.0f ? y : -32768.0f;
    output[i] = static_cast<int16_t>(std::floor(static_cast<double>(y) + 0.5));
  }
}
