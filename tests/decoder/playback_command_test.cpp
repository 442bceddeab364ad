// `ravelin input.opus` with no output name plays on ALSA's default PCM. A test configuration
// makes that PCM ALSA's file plugin, so the bytes the device received can be compared with the
// same file decoded to raw 16-bit PCM by another process.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "opus_fixtures.h"
#include "process_runner.h"

namespace {

using test_support::read_bytes;
using test_support::run_program;
using test_support::RunResult;
using test_support::TempDir;

std::string alsa_configuration(const char* file_name) {
  return std::string("ALSA_CONFIG_PATH=/usr/share/alsa/alsa.conf:") + TEST_SOURCE_DIR + "/alsa/" +
         file_name;
}

fixtures::LinkSpec link(int channels, int64_t frames, fixtures::SignalKind kind,
                        uint32_t input_sample_rate = 48000) {
  fixtures::LinkSpec made;
  made.input_sample_rate = input_sample_rate;
  made.channels = channels;
  made.frames = frames;
  made.signal.kind = kind;
  made.signal.amplitude = 0.9;
  made.signal.frequency_hz = 997.0;
  made.signal.channel_step_hz = 211.0;
  return made;
}

struct PlaybackCase {
  const char* name;
  std::vector<fixtures::LinkSpec> links;
  std::vector<std::string> play_options;  // before the input name
  std::vector<std::string> file_options;  // the same decode written to a raw file
  int64_t expected_frames;                // at the output rate, all links
  int output_channels;
};

void PrintTo(const PlaybackCase& row, std::ostream* out) {
  *out << row.name;
}

class PlayedAudio : public ::testing::TestWithParam<PlaybackCase> {};

TEST_P(PlayedAudio, EqualsTheSameDecodeWrittenToARawFile) {
  const PlaybackCase& row = GetParam();
  TempDir folder;
  const std::string input = folder.file("input.opus");
  fixtures::write_opus_file(input, row.links);
  const std::string played = folder.file("played.raw");
  const std::string written = folder.file("written.raw");

  std::vector<std::string> play_arguments = row.play_options;
  play_arguments.push_back(input);
  const RunResult playing = run_program(
      RAVELIN_PATH, play_arguments,
      {.environment = test_support::environment_with(
           {alsa_configuration("play_to_file.conf"), "VELTRANE_PLAYBACK_FILE=" + played})});
  std::vector<std::string> file_arguments = row.file_options;
  file_arguments.push_back(input);
  file_arguments.push_back(written);
  const RunResult writing = run_program(RAVELIN_PATH, file_arguments);

  ASSERT_EQ(playing.status, 0) << playing.err;
  ASSERT_EQ(writing.status, 0) << writing.err;
  EXPECT_EQ(playing.err.find("Error playing audio."), std::string::npos) << playing.err;
  const std::vector<unsigned char> played_bytes = read_bytes(played);
  const std::vector<unsigned char> written_bytes = read_bytes(written);
  EXPECT_EQ(static_cast<int64_t>(written_bytes.size()),
            row.expected_frames * row.output_channels * 2);
  EXPECT_EQ(played_bytes.size(), written_bytes.size());
  EXPECT_TRUE(played_bytes == written_bytes) << "the played samples differ from the decoded ones";
}

using fixtures::SignalKind;

INSTANTIATE_TEST_SUITE_P(
    Rows, PlayedAudio,
    ::testing::Values(
        // Playback runs at 48000 Hz unless told otherwise, whatever rate the stream came from.
        PlaybackCase{"mono_from_44100_without_dither",
                     {link(1, 48000, SignalKind::sine, 44100)},
                     {"--no-dither"},
                     {"--no-dither", "--rate", "48000"},
                     48000,
                     1},
        // The dither's generator starts from the same seed in every process.
        PlaybackCase{"stereo_dithered",
                     {link(2, 96000, SignalKind::music)},
                     {},
                     {"--rate", "48000"},
                     96000,
                     2},
        PlaybackCase{"stereo_at_16000",
                     {link(2, 48000 * 2 + 777, SignalKind::music)},
                     {"--rate", "16000"},
                     {"--rate", "16000"},
                     32259,
                     2},
        PlaybackCase{"six_channels_in_stream_order",
                     {link(6, 24000, SignalKind::sine)},
                     {"--no-dither"},
                     {"--no-dither", "--rate", "48000"},
                     24000,
                     6},
        // Playback is 16-bit whatever these say; float output would also have turned the
        // dither off, and here it does not.
        PlaybackCase{"float_and_force_wav_change_nothing",
                     {link(2, 48000, SignalKind::noise)},
                     {"--float", "--force-wav"},
                     {"--rate", "48000"},
                     48000,
                     2},
        PlaybackCase{"loud_gain_is_clipped_alike",
                     {link(2, 48000, SignalKind::music)},
                     {"--gain", "12", "--no-dither"},
                     {"--gain", "12", "--no-dither", "--rate", "48000"},
                     48000,
                     2},
        PlaybackCase{"chained_mono_then_stereo",
                     {link(1, 30000, SignalKind::sine), link(2, 20000, SignalKind::music)},
                     {"--no-dither"},
                     {"--no-dither", "--rate", "48000"},
                     50000,
                     2}),
    [](const ::testing::TestParamInfo<PlaybackCase>& info) {
      return std::string(info.param.name);
    });

TEST(PlaybackWithoutDevice, SaysItCannotAccessTheDeviceAndFails) {
  TempDir folder;
  const std::string input = folder.file("input.opus");
  fixtures::write_opus_file(input, link(2, 48000, SignalKind::sine));

  const RunResult run = run_program(
      RAVELIN_PATH, {input},
      {.environment = test_support::environment_with({alsa_configuration("no_device.conf")})});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "Can't access WAVE OUT\n");
  EXPECT_EQ(run.out, "");
}

}  // namespace
