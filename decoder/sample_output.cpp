#include "sample_output.h"

#include <opus/opus.h>

#include <algorithm>
#include <cmath>

#include "audio_device.h"
#include "decode_run.h"
#include "engine_messages.h"
#include "stream_report.h"

namespace {

// Resampler output per pass; well inside the float working buffer.
constexpr int kResamplerPassFrames = 1024;
// Silence pushed through the resampler per drain call.
constexpr int kDrainBlockFrames = 100;

// Plain rounding to 16-bit: scale, limit, then floor(y + 0.5) in double precision.
void round_to_int16(int16_t* output, const float* input, int samples) {
  for (int i = 0; i < samples; ++i) {
    float y = input[i] * 32768.0f;
    y = std::min(y, 32767.0f);
    y = std::max(y, -32768.0f);
    output[i] = static_cast<int16_t>(std::floor(static_cast<double>(y) + 0.5));
  }
}

// Output frames this link may still produce: its length so far at `rate`, rounded down,
// less what it already wrote. The split form keeps the product inside 64 bits.
int64_t link_output_limit(int rate, int64_t link_frames_read, int64_t link_frames_written) {
  const int64_t q = link_frames_read / 48000;
  const int64_t r = link_frames_read - q * 48000;
  const int64_t limit = q * rate + (r * rate) / 48000 - link_frames_written;
  return limit < 0 ? 0 : limit;
}

}  // namespace

int64_t write_samples(float* samples, int channels, int frames, FILE* output,
                      SpeexResamplerState* resampler, float* clip_memory, DitherState* dither,
                      int to_file, int rate, int64_t link_frames_read, int64_t link_frames_written,
                      int float_output) {
  // Stack buffers sized for the largest block: no heap work per block.
  float resampled[kBlockFrames * kMaxChannels];
  int16_t converted[kBlockFrames * kMaxChannels];

  const bool raw_float = to_file && float_output;
  int64_t limit = link_output_limit(rate, link_frames_read, link_frames_written);
  int64_t written = 0;
  const float* input = samples;
  int remaining = frames;
  do {
    float* pass_samples;
    int pass_frames;
    if (resampler != nullptr) {
      spx_uint32_t consumed = static_cast<spx_uint32_t>(remaining);
      spx_uint32_t produced =
          static_cast<spx_uint32_t>(std::min<int64_t>(limit, kResamplerPassFrames));
      speex_resampler_process_interleaved_float(resampler, input, &consumed, resampled, &produced);
      input += static_cast<size_t>(consumed) * channels;
      remaining -= static_cast<int>(consumed);
      pass_samples = resampled;
      pass_frames = static_cast<int>(produced);
    } else {
      // Without a converter the block itself goes out, clipped in place.
      pass_samples = samples;
      pass_frames = static_cast<int>(std::min<int64_t>(remaining, limit));
      remaining = 0;
    }

    if (!raw_float) {
      opus_pcm_soft_clip(pass_samples, pass_frames, channels, clip_memory);
      if (dither != nullptr) {
        dither_to_int16(dither, converted, pass_samples, pass_frames, channels);
      } else {
        round_to_int16(converted, pass_samples, pass_frames * channels);
      }
    }

    if (limit > 0) {
      int64_t delivered = 0;
      if (to_file) {
        const void* data = raw_float ? static_cast<const void*>(pass_samples) : converted;
        const size_t frame_bytes = static_cast<size_t>(channels) * (raw_float ? 4 : 2);
        delivered = static_cast<int64_t>(
            std::fwrite(data, frame_bytes, static_cast<size_t>(pass_frames), output));
      } else if (pass_frames > 0) {
        // An empty pass has nothing to play and is no device error.
        const int byte_count = pass_frames * channels * 2;
        const int played = device_play(converted, byte_count);
        if (played > 0) {
          delivered = played / (2 * channels);
        } else {
          end_progress_line();
          engine_message("Error playing audio.\n");
        }
      }
      written += delivered;
      limit -= delivered;
    }
  } while (remaining > 0 && limit > 0);
  return written;
}

void drain_resampler(FILE* output, int to_file, SpeexResamplerState* resampler, int channels,
                     int rate, int64_t link_frames_read, int64_t link_frames_written,
                     float* clip_memory, DitherState* dither, int64_t* audio_bytes,
                     int float_output) {
  // A fixed block of silence: the drain never allocates, so it cannot fail for lack of memory.
  float silence[kDrainBlockFrames * kMaxChannels] = {};
  const int bytes_per_sample = float_output ? 4 : 2;
  int pending = speex_resampler_get_input_latency(resampler);
  do {
    const int n = std::min(pending, kDrainBlockFrames);
    const int64_t written =
        write_samples(silence, channels, n, output, resampler, clip_memory, dither, to_file, rate,
                      link_frames_read, link_frames_written, float_output);
    link_frames_written += written;
    *audio_bytes += written * channels * bytes_per_sample;
    pending -= n;
  } while (pending > 0);
}
