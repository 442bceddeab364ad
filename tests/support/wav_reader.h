// Reads back the header fields of a WAV file the engine wrote.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

namespace test_support {

inline uint32_t le32(const std::vector<unsigned char>& b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
inline uint16_t le16(const std::vector<unsigned char>& b, size_t at) {
  return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}

struct WavInfo {
  bool valid = false;
  uint32_t riff_size = 0;
  uint32_t format_size = 0;
  uint16_t format_tag = 0;
  uint16_t channels = 0;
  uint32_t rate = 0;
  uint32_t byte_rate = 0;
  uint16_t block_align = 0;
  uint16_t bits = 0;
  uint32_t channel_mask = 0;
  size_t data_offset = 0;
  uint32_t data_size = 0;
  size_t file_size = 0;

  // Whole frames present in the file after the header.
  size_t frames_in_file() const {
    return block_align == 0 ? 0 : (file_size - data_offset) / block_align;
  }
  // Both size fields agree with the file's actual length.
  bool sizes_match_file() const {
    return riff_size == file_size - 8 && data_size == file_size - data_offset;
  }
  // No part of a frame after the last whole one.
  bool holds_whole_frames() const {
    return block_align != 0 && (file_size - data_offset) % block_align == 0;
  }
};

inline WavInfo parse_wav(const std::vector<unsigned char>& b) {
  WavInfo info;
  if (b.size() < 44 || std::memcmp(b.data(), "RIFF", 4) != 0 ||
      std::memcmp(b.data() + 8, "WAVE", 4) != 0 || std::memcmp(b.data() + 12, "fmt ", 4) != 0) {
    return info;
  }
  info.file_size = b.size();
  info.riff_size = le32(b, 4);
  info.format_size = le32(b, 16);
  info.format_tag = le16(b, 20);
  info.channels = le16(b, 22);
  info.rate = le32(b, 24);
  info.byte_rate = le32(b, 28);
  info.block_align = le16(b, 32);
  info.bits = le16(b, 34);
  if (info.format_size == 40) info.channel_mask = le32(b, 40);
  const size_t data_chunk = 20 + info.format_size;
  if (b.size() < data_chunk + 8 || std::memcmp(b.data() + data_chunk, "data", 4) != 0) return info;
  info.data_size = le32(b, data_chunk + 4);
  info.data_offset = data_chunk + 8;
  info.valid = true;
  return info;
}

// A WAV file as a run that ended leaves it, however far it got: a valid header whose sizes are
// the file's, and whole frames after it.
inline bool finished_wav(const std::vector<unsigned char>& bytes) {
  const WavInfo info = parse_wav(bytes);
  return info.valid && info.sizes_match_file() && info.holds_whole_frames();
}

// The 16-bit samples after the header.
inline std::vector<int16_t> wav_samples16(const std::vector<unsigned char>& b,
                                          const WavInfo& info) {
  std::vector<int16_t> samples((b.size() - info.data_offset) / 2);
  std::memcpy(samples.data(), b.data() + info.data_offset, samples.size() * 2);
  return samples;
}

}  // namespace test_support
