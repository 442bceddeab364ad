// RIFF/WAVE container around the sample data.
#pragma once

#include <cstdint>
#include <cstdio>

// Writes the header from the stream's start with placeholder sizes. Returns the format chunk
// size (16 plain, 40 extensible) when every write succeeded, -1 otherwise.
int write_wave_header(FILE* output, int rate, int mapping_family, int channels, bool float_output);

// Writes the real sizes for `data_bytes` bytes of samples. Returns 0 when written or when there
// is nothing to write (no header, or 0x7FFFFFFF bytes or more), -1 when a seek or write failed.
int patch_wave_sizes(FILE* output, int header_result, int64_t data_bytes);

// The same for a header written at byte `header_offset` of the stream's file. Writes in place
// without moving the stream's position, so it is only for streams patchable_position accepts.
int patch_wave_sizes_at(FILE* output, int64_t header_offset, int header_result, int64_t data_bytes);

// Bytes from the start of a header whose write_wave_header result was `header_result` to the
// first sample.
constexpr int64_t wave_header_bytes(int header_result) {
  return header_result + 28;
}

// Rewrites `order` (one input channel index per output position) so that mapping family 1
// streams come out in WAV channel order. Other families or more than 8 channels: unchanged.
void wave_channel_order(int mapping_family, int channels, unsigned char* order);
