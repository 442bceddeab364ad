// The settings and working state of one decoder_main run.
#pragma once

#include <opus/opusfile.h>
#include <speex/speex_resampler.h>

#include <cstdint>
#include <cstdio>

#include "dither.h"
#include "output_file.h"
#include "range_diagnostics.h"

// Frames per decode block: 120 ms at 48 kHz, the longest Opus packet.
constexpr int kBlockFrames = 5760;
// libopusfile delivers at most 8 channels.
constexpr int kMaxChannels = 8;

// A link's input sample rate in Hz; a header that does not say counts as 48000.
inline int link_input_rate(const OpusHead* head) {
  return head->input_sample_rate == 0 ? 48000 : static_cast<int>(head->input_sample_rate);
}

// What the options and the first link decide.
struct DecodeSettings {
  const char* input_path = nullptr;   // "-" is standard input
  const char* output_path = nullptr;  // nullptr plays on the device; "-" is standard output
  bool quiet = false;
  bool dither = true;
  bool float_output = false;
  bool force_wav = false;
  bool force_stereo = false;
  int rate = 0;  // 0: taken from the stream
  bool rate_forced = false;
  float gain_db = 0.0f;
  const char* save_range_path = nullptr;
  float packet_loss_percent = -1.0f;
  bool wav_output = false;
  bool output_name_made = false;  // the caller made the output's name: a regular file or nothing
  int channels = 0;
  int mapping_family = 0;
};

// Working state, owned by decoder_main from set-up to clean-up.
struct DecodeRun {
  OggOpusFile* input = nullptr;
  FILE* input_stream = nullptr;       // the input's own stream, owned by `input`
  FILE* output = nullptr;             // nullptr while playing
  OutputFile* output_file = nullptr;  // the output by name; nullptr for standard output
  bool device_opened = false;
  OutputFile* range_output = nullptr;  // the range log by name
  FILE* range_file = nullptr;          // its stream, owned by `range_output`
  int header_result = 0;               // write_wave_header's result; 0 without a header
  int64_t header_offset = -1;          // where the header starts; -1: it cannot be patched in place
  bool write_failed = false;           // a write to the output failed; nothing more is written
  int write_error = 0;                 // errno of the first failed write, when known
  bool started = false;                // set-up done, the decode loop entered
  float* pcm = nullptr;                // channels x kBlockFrames, interleaved, 48 kHz
  unsigned char permutation[kMaxChannels] = {0, 1, 2, 3, 4, 5, 6, 7};
  float* permuted = nullptr;  // same size as pcm; only when channels are reordered
  float clip_memory[kMaxChannels] = {};
  DitherState dither_state = {nullptr, nullptr, 0, 960};
  SpeexResamplerState* resampler = nullptr;
  RangeLossContext loss_context = {nullptr, -1.0f};
  int64_t link_frames_read = 0;     // 48 kHz frames of the current link
  int64_t link_frames_written = 0;  // output-rate frames of the current link
  int64_t total_read = 0;           // 48 kHz frames of the run
  int64_t audio_bytes = 0;          // sample bytes written to the output
  int current_link = 0;
  int previous_link = -1;
  double last_progress_seconds = 0.0;
  int spinner_count = 0;
  int status = 0;
};
