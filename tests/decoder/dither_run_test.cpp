// The dithered 16 kHz conversion end to end: the same file from every run in a fresh process,
// from an optimised and an unoptimised build, and a noise sequence that carries on from one
// conversion to the next inside one process.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "decoder_main.h"
#include "dither.h"
#include "opus_fixtures.h"
#include "process_runner.h"
#include "wav_reader.h"

namespace {

using test_support::TempDir;

// Describes one input signal. Its frames are at 48 kHz, so the 16 kHz output has a third as many
// for each channel.
struct Source {
  const char* name;
  int channels;
  fixtures::SignalKind kind;
  int64_t frames;
};

void PrintTo(const Source& source, std::ostream* out) {
  *out << source.name;
}

// The seed is fixed, so the tests and builds that use one source all start from the same signal,
// and a difference in the output comes from the conversion.
fixtures::LinkSpec link_of(const Source& source) {
  fixtures::LinkSpec link;
  link.channels = source.channels;
  link.frames = source.frames;
  link.signal.kind = source.kind;
  link.signal.amplitude = 0.5;
  link.signal.channel_step_hz = 110.0;
  link.signal.seed = 7;
  return link;
}

// Extra options go between the fixed ones and the two paths, so input and output stay the last
// arguments.
std::vector<unsigned char> convert(const std::string& program, const std::string& input,
                                   const std::string& output,
                                   std::vector<std::string> options = {}) {
  options.insert(options.begin(), {"--quiet", "--rate", "16000"});
  options.push_back(input);
  options.push_back(output);
  const test_support::RunResult result = test_support::run_program(program, options);
  // An ASSERT can't be used in a function that returns a value. A failed run is recorded here and
  // the function still goes on to read the output.
  EXPECT_EQ(result.status, 0) << result.err;
  return test_support::read_bytes(output);
}

std::vector<int16_t> samples_of(const std::vector<unsigned char>& wav) {
  const test_support::WavInfo info = test_support::parse_wav(wav);
  EXPECT_TRUE(info.valid);
  EXPECT_EQ(info.rate, 16000u);
  EXPECT_EQ(info.bits, 16);
  return test_support::wav_samples16(wav, info);
}

// Looks only at the length both vectors share, so callers compare the sizes first. The samples are
// widened to int before subtraction, so even -32768 against 32767 doesn't overflow.
int max_difference(const std::vector<int16_t>& a, const std::vector<int16_t>& b) {
  int largest = 0;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i)
    largest = std::max(largest, std::abs(a[i] - b[i]));
  return largest;
}

class DitherRunTest : public ::testing::TestWithParam<Source> {};

TEST_P(DitherRunTest, FreshProcessesWriteIdenticalFiles) {
  TempDir dir;
  const std::string input = dir.file("x.opus");
  fixtures::write_opus_file(input, link_of(GetParam()));
  const std::vector<unsigned char> first = convert(RAVELIN_PATH, input, dir.file("first.wav"));
  const std::vector<unsigned char> second = convert(RAVELIN_PATH, input, dir.file("second.wav"));
  // Two empty files would also be equal, so a minimum length comes first. The shortest source,
  // mono_music, gives 96000 / 3 = 32000 samples.
  ASSERT_GT(samples_of(first).size(), 16000u);
  // Compared inside EXPECT_TRUE so that a mismatch prints the short message and not the bytes of
  // both files.
  EXPECT_TRUE(first == second) << "two runs of the same conversion differ";
}

TEST_P(DitherRunTest, OptimisedAndUnoptimisedBuildsWriteIdenticalFiles) {
#ifndef RAVELIN_O0_PATH
  // A missing second build fails the test instead of skipping it, so a configuration that leaves
  // it out can't pass unnoticed.
  FAIL() << "the unoptimised ravelin_O0 is not configured (tests/decoder/dither_builds.cmake)";
#else
  TempDir dir;
  const std::string input = dir.file("x.opus");
  fixtures::write_opus_file(input, link_of(GetParam()));
  const std::vector<unsigned char> optimised =
      convert(RAVELIN_PATH, input, dir.file("optimised.wav"));
  const std::vector<unsigned char> unoptimised =
      convert(RAVELIN_O0_PATH, input, dir.file("unoptimised.wav"));
  ASSERT_GT(samples_of(optimised).size(), 16000u);
  EXPECT_TRUE(optimised == unoptimised) << "the builds disagree";
#endif
}

TEST_P(DitherRunTest, DitheredByDefaultAndRoundedWithNoDither) {
  TempDir dir;
  const std::string input = dir.file("x.opus");
  fixtures::write_opus_file(input, link_of(GetParam()));
  const std::vector<int16_t> dithered =
      samples_of(convert(RAVELIN_PATH, input, dir.file("dithered.wav")));
  const std::vector<int16_t> rounded =
      samples_of(convert(RAVELIN_PATH, input, dir.file("rounded.wav"), {"--no-dither"}));
  ASSERT_EQ(dithered.size(), rounded.size());
  // Equal vectors would mean that --no-dither has no effect or that dither is not on by default.
  EXPECT_NE(dithered, rounded);
  // Gain 32765 instead of 32768 at half scale (1.5 steps), fed-back error and noise (3 steps).
  EXPECT_LE(max_difference(dithered, rounded), 6);
}

// One, two and three channels are covered, each with a different kind of signal.
INSTANTIATE_TEST_SUITE_P(
    Sources, DitherRunTest,
    ::testing::Values(Source{"mono_music", 1, fixtures::SignalKind::music, 96000},
                      Source{"stereo_speech", 2, fixtures::SignalKind::speech, 144000},
                      Source{"three_channel_sine", 3, fixtures::SignalKind::sine, 48000}),
    [](const ::testing::TestParamInfo<Source>& info) { return std::string(info.param.name); });

// Here the caller passes the program name as the first argument; nothing is added. The strings are
// taken by value so that argv points to writable text that lasts for the whole call.
int run_in_process(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  return decoder_main(static_cast<int>(args.size()), argv.data());
}

// Two conversions in one process: the first matches a fresh process, the second continues the
// noise sequence and so differs, by noise only.
TEST(DitherInProcessTest, SecondConversionContinuesTheNoiseSequence) {
  TempDir dir;
  const std::string input = dir.file("x.opus");
  // Music in stereo gives the noise something to work on in both channels; 96000 frames become
  // 32000 for each.
  fixtures::write_opus_file(input, link_of({"stereo", 2, fixtures::SignalKind::music, 96000}));
  const std::vector<unsigned char> fresh = convert(RAVELIN_PATH, input, dir.file("fresh.wav"));

  // The seed is a global that in-process runs advance. Setting it back makes the first run
  // comparable with a fresh process, whatever ran before. It must not be set again before the
  // second run, whose whole point is to start where the first ended.
  dither_noise_seed = 22222;  // as a new process starts
  ASSERT_EQ(run_in_process({"Veltrane", "--quiet", "--rate", "16000", input, dir.file("a.wav")}),
            0);
  ASSERT_EQ(run_in_process({"Veltrane", "--quiet", "--rate", "16000", input, dir.file("b.wav")}),
            0);
  const std::vector<unsigned char> first = test_support::read_bytes(dir.file("a.wav"));
  const std::vector<unsigned char> second = test_support::read_bytes(dir.file("b.wav"));

  // Identical bytes show that apart from the seed, no state in this process affects the result.
  EXPECT_TRUE(first == fresh) << "an in-process run differs from a fresh process";
  ASSERT_EQ(first.size(), second.size());
  const std::vector<int16_t> a = samples_of(first);
  const std::vector<int16_t> b = samples_of(second);
  // If the seed were reset at the start of each conversion, the two files would be equal and this
  // would fail.
  EXPECT_NE(a, b);
  EXPECT_LE(max_difference(a, b), 6);
}

}  // namespace
