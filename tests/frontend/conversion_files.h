// Input files for the worker's tests and the checks on what it wrote.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>

#include "opus_fixtures.h"
#include "process_runner.h"
#include "wav_reader.h"

namespace conversion_files {

// A real Ogg Opus file; `frames` at 48 kHz (multiples of 3 give a whole number at 16 kHz).
inline void write_opus(const std::string& path, int channels, std::int64_t frames,
                       std::uint32_t header_rate = 48000) {
  fixtures::LinkSpec link;
  link.channels = channels;
  link.frames = frames;
  link.input_sample_rate = header_rate;
  link.signal.channel_step_hz = 110.0;
  link.complexity = 0;  // speed: what is encoded does not matter here
  fixtures::write_opus_file(path, link);
}

// The whole input made it into a 16-bit 16000 Hz WAV file whose header agrees with its data.
inline ::testing::AssertionResult is_full_wav(const std::string& path, int channels,
                                              std::int64_t frames48) {
  const test_support::WavInfo wav = test_support::parse_wav(test_support::read_bytes(path));
  if (!wav.valid) return ::testing::AssertionFailure() << path << " is not a WAV file";
  if (wav.rate != 16000 || wav.bits != 16 || wav.channels != channels) {
    return ::testing::AssertionFailure() << path << ": " << wav.rate << " Hz, " << wav.bits
                                         << " bits, " << wav.channels << " channels";
  }
  if (!wav.sizes_match_file()) return ::testing::AssertionFailure() << path << ": stale sizes";
  if (static_cast<std::int64_t>(wav.frames_in_file()) != frames48 / 3) {
    return ::testing::AssertionFailure()
           << path << ": " << wav.frames_in_file() << " frames, not " << frames48 / 3;
  }
  return ::testing::AssertionSuccess();
}

// Every file (not folder) under `root`, as paths relative to it.
inline std::set<std::string> files_under(const std::filesystem::path& root) {
  std::set<std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (entry.is_regular_file()) files.insert(entry.path().lexically_relative(root).string());
  }
  return files;
}

}  // namespace conversion_files
