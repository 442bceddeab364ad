// Simulated packet loss and the per-packet range log (--packet-loss, --save-range).
#pragma once

#include <opus/opus_multistream.h>
#include <opus/opusfile.h>

#include <cstdint>
#include <cstdio>

struct RangeLossContext {
  FILE* range_file;                  // the --save-range stream, or nullptr
  float drop_percent;                // --packet-loss value; 0 or less drops nothing
  const char* range_path = nullptr;  // the log's name, for its warning
  bool write_failed = false;         // the warning has been given
};

// A write to the range log failed (`system_error`, an errno value): the first time, one warning
// that the log is incomplete. A log's write errors never change a run's status.
void range_log_write_failed(RangeLossContext* context, int system_error);

// libopusfile decode callback (op_decode_cb_func); `context` is a RangeLossContext.
int decode_with_loss(void* context, OpusMSDecoder* decoder, void* pcm, const ogg_packet* packet,
                     int sample_count, int channel_count, int format, int link_index);

// Writes one line: sample count, packet bytes, then one group per stream.
void print_range_line(FILE* stream, int sample_count, const unsigned char* data, long byte_count,
                      const uint32_t* final_ranges, int stream_count);
