// Last stage of the decode path: rate conversion, per-link trim, clip, 16-bit or float, write.
#pragma once

#include <speex/speex_resampler.h>

#include <cstdint>
#include <cstdio>

#include "dither.h"

// Converts and delivers one block of `frames` interleaved 48 kHz float frames. Without a
// resampler `samples` is soft-clipped in place. `link_frames_read` counts this block;
// `link_frames_written` is what the link produced before it, at `rate`. `to_file` zero plays on
// the device (always 16-bit). `dither` nullptr means plain rounding.
// Returns the frames delivered at the output rate.
int64_t write_samples(float* samples, int channels, int frames, FILE* output,
                      SpeexResamplerState* resampler, float* clip_memory, DitherState* dither,
                      int to_file, int rate, int64_t link_frames_read, int64_t link_frames_written,
                      int float_output);

// Pushes silence through `resampler` so its delayed samples come out, trimmed to the link's
// exact length; adds their bytes to `*audio_bytes`.
void drain_resampler(FILE* output, int to_file, SpeexResamplerState* resampler, int channels,
                     int rate, int64_t link_frames_read, int64_t link_frames_written,
                     float* clip_memory, DitherState* dither, int64_t* audio_bytes,
                     int float_output);
