// The cost floor of a 16 kHz conversion: only what the mandated libraries do by themselves.
// libopusfile decode, speexdsp 48000 -> 16000 at quality 5, soft clip, plain rounding, one
// fwrite per block. Usage: floor_decoder in.opus out.raw
#include <opus/opus.h>
#include <opus/opusfile.h>
#include <speex/speex_resampler.h>

#include <cmath>
#include <cstdio>
#include <vector>

// Each pass takes one decoded block through every step before the next read; only the resampler's
// state and the clip memory carry over between blocks.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: floor_decoder in.opus out.raw\n");
    return 1;
  }
  OggOpusFile* input = op_open_file(argv[1], nullptr);
  if (input == nullptr) return 1;
  FILE* output = std::fopen(argv[2], "wb");
  if (output == nullptr) return 1;
  const int channels = op_channel_count(input, -1);
  // 5760 frames are 120 ms at 48 kHz, the longest Opus packet, so a read has room for a whole one;
  // stereo needs 11520 floats.
  std::vector<float> pcm(static_cast<size_t>(channels) * 5760);
  std::vector<float> resampled(pcm.size());
  std::vector<short> samples(pcm.size());
  std::vector<float> clip_memory(static_cast<size_t>(channels), 0.0f);
  int error = 0;
  SpeexResamplerState* resampler = speex_resampler_init(channels, 48000, 16000, 5, &error);
  // Drops the filter's leading zeros, which would otherwise delay the output; this has to come
  // before the first block is processed.
  speex_resampler_skip_zeros(resampler);
  for (;;) {
    const int frames = op_read_float(input, pcm.data(), static_cast<int>(pcm.size()), nullptr);
    // Zero is the end of the input and negative a library error, a hole included; either ends the
    // loop.
    if (frames <= 0) break;
    spx_uint32_t consumed = static_cast<spx_uint32_t>(frames);
    // Room per channel going in, frames written coming out: 5760 read give about 1920.
    spx_uint32_t produced = 5760;
    speex_resampler_process_interleaved_float(resampler, pcm.data(), &consumed, resampled.data(),
                                              &produced);
    opus_pcm_soft_clip(resampled.data(), static_cast<int>(produced), channels, clip_memory.data());
    const size_t count = static_cast<size_t>(produced) * channels;
    for (size_t i = 0; i < count; ++i) {
      // A sample of 1.0 scales to 32768, one past the largest short, hence the clamp before the
      // cast.
      const float y = resampled[i] * 32768.0f;
      samples[i] = static_cast<short>(std::lrint(y < -32768.0f  ? -32768.0f
                                                 : y > 32767.0f ? 32767.0f
                                                                : y));
    }
    std::fwrite(samples.data(), sizeof(short) * channels, produced, output);
  }
  speex_resampler_destroy(resampler);
  std::fclose(output);
  op_free(input);
  return 0;
}
