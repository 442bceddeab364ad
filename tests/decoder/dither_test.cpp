// Shaped dither: known answers worked out by hand, a step-by-step reference model, the silence
// rule at its edges, the process-wide noise sequence and the limits.
#include "dither.h"

#include <gtest/gtest.h>
#include <opus.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "opus_fixtures.h"
#include "process_runner.h"
#include "wav_reader.h"

namespace {

// Read before any test runs: the seed is constant-initialised, so this sees the start value.
const uint32_t seed_at_process_start = dither_noise_seed;

// A deliberately plain model of the dither, written apart from the engine's code: coefficients
// parsed from their decimal text, the generator in 64-bit arithmetic with an explicit modulo,
// every single-precision step stored through a volatile float so each is rounded on its own,
// the floor taken by the library, and the silence count kept without any cap inside a call.
class ReferenceDither {
 public:
  ReferenceDither(int rate, int channels, int silent_frames = 960)
      : channels_(channels),
        silent_frames_(silent_frames),
        errors_(channels, {0, 0, 0, 0}),
        shaping_(channels, {0, 0, 0, 0}) {
    // Gain, c1..c4, d1..d4.
    using Row = std::array<const char*, 9>;
    const Row row = rate == 48000   ? Row{"32753.0", "2.2374", "-0.7339", "-0.1251", "-0.6033",
                                        "0.9030",  "0.0116", "-0.5853", "-0.2571"}
                    : rate == 44100 ? Row{"32753.0", "2.2061", "-0.4706", "-0.2534", "-0.6214",
                                          "1.0587",  "0.0676", "-0.6054", "-0.2738"}
                                    : Row{"32765.0", "1", "0", "0", "0", "0", "0", "0", "0"};
    gain_ = std::strtof(row[0], nullptr);
    for (int k = 0; k < 4; ++k) {
      c_[k] = std::strtof(row[1 + k], nullptr);
      d_[k] = std::strtof(row[5 + k], nullptr);
    }
  }

  static uint32_t next(uint32_t z) {
    return static_cast<uint32_t>((uint64_t{z} * 96314165u + 907633515u) % 4294967296u);
  }
  static float unit(uint32_t z) {
    volatile float as_float = static_cast<float>(z);
    return std::ldexp(static_cast<float>(as_float), -32);
  }

  std::vector<int16_t> run(const std::vector<float>& input, uint32_t& seed) {
    if (silent_frames_ > 64) {
      for (auto& f : shaping_) f = {0, 0, 0, 0};
    }
    int64_t count = silent_frames_;
    std::vector<int16_t> out;
    const size_t frames = input.size() / channels_;
    for (size_t n = 0; n < frames; ++n) {
      bool silent = true;
      for (int ch = 0; ch < channels_; ++ch) {
        const float x = input[n * channels_ + ch];
        silent = silent && (x == 0.0f);
        auto& e = errors_[ch];
        auto& f = shaping_[ch];
        volatile float sum = 0.0f;
        for (int k = 0; k < 4; ++k) {
          volatile float ce = c_[k] * e[k];
          volatile float df = d_[k] * f[k];
          volatile float bracket = ce - df;
          if (k == 0) {
            sum = bracket;
          } else {
            sum = sum + bracket;
          }
        }
        const float filtered = sum;
        for (int k = 3; k > 0; --k) {
          e[k] = e[k - 1];
          f[k] = f[k - 1];
        }
        f[0] = filtered;
        volatile float xg = x * gain_;
        volatile float s = xg - filtered;
        const uint32_t z1 = next(seed);
        const uint32_t z2 = next(z1);
        seed = z2;
        volatile float noise = unit(z1) - unit(z2);
        const bool gated = count > 16;
        if (gated) noise = 0.0f;
        volatile float v = noise + s;
        if (v > 32767.0f) v = 32767.0f;
        if (v < -32768.0f) v = -32768.0f;
        const double rounded = std::floor(static_cast<double>(v) + 0.5);
        const int sample = static_cast<int>(rounded);
        out.push_back(static_cast<int16_t>(sample));
        if (gated) {
          e[0] = 0.0f;
        } else {
          volatile float err = static_cast<float>(sample) - s;
          e[0] = std::min(1.5f, std::max(-1.5f, static_cast<float>(err)));
        }
      }
      count = silent ? count + 1 : 0;
    }
    silent_frames_ = static_cast<int>(std::min<int64_t>(count, 960));
    return out;
  }

  int channels_;
  int silent_frames_;
  std::vector<std::array<float, 4>> errors_;
  std::vector<std::array<float, 4>> shaping_;
  float gain_;
  float c_[4];
  float d_[4];
};

// The engine's state with its own storage, made the way the decoder's set-up makes it.
struct OwnedDither {
  OwnedDither(int rate, int channels, int silent_frames = 960)
      : errors(4 * channels, 0.0f), shaping(4 * channels, 0.0f) {
    state.error_history = errors.data();
    state.shaping_history = shaping.data();
    state.rate = rate;
    state.silent_frames = silent_frames;
  }
  std::vector<int16_t> run(const std::vector<float>& input) {
    const int channels = static_cast<int>(errors.size() / 4);
    std::vector<int16_t> out(input.size() + 1, int16_t{0x5a5a});
    dither_to_int16(&state, out.data(), input.data(), static_cast<int>(input.size()) / channels,
                    channels);
    EXPECT_EQ(out.back(), int16_t{0x5a5a}) << "wrote past the last sample";
    out.pop_back();
    return out;
  }
  std::vector<float> errors;
  std::vector<float> shaping;
  DitherState state{};
};

// Histories are compared by value: a zero's sign may differ between the two, and no output
// can depend on it.
void expect_same_state(const OwnedDither& engine, const ReferenceDither& reference) {
  EXPECT_EQ(engine.state.silent_frames, reference.silent_frames_);
  for (int ch = 0; ch < reference.channels_; ++ch) {
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(engine.errors[4 * ch + k], reference.errors_[ch][k])
          << "channel " << ch << " e" << k + 1;
      EXPECT_EQ(engine.shaping[4 * ch + k], reference.shaping_[ch][k])
          << "channel " << ch << " f" << k + 1;
    }
  }
}

class DitherTest : public ::testing::Test {
 protected:
  void SetUp() override { dither_noise_seed = 22222; }
};

// ---------------------------------------------------------------------------------------------
// The generator, worked by hand from seed 22222:
//   z1 = 22222 * 96314165 + 907633515 = 2141201008145 = 498 * 2^32 + 2307294737
//   z2 = 2307294737 * 96314165 + 907633515 mod 2^32 = 2782722032
//   u1 = float(2307294737) * 2^-32 = 0x1.130d0cp-1 = 0.537208915...
//   u2 = float(2782722032) * 2^-32 = 0x1.4bb9f0p-1 = 0.647902966...
//   noise = u1 - u2 = -0x1.c56720p-4 = -0.110694051...
TEST_F(DitherTest, ReferenceGeneratorMatchesTheHandWorkedDraws) {
  EXPECT_EQ(ReferenceDither::next(22222), 2307294737u);
  EXPECT_EQ(ReferenceDither::next(2307294737u), 2782722032u);
  EXPECT_EQ(ReferenceDither::unit(2307294737u), 0x1.130d0cp-1f);
  EXPECT_EQ(ReferenceDither::unit(2782722032u), 0x1.4bb9f0p-1f);
  EXPECT_EQ(ReferenceDither::unit(2307294737u) - ReferenceDither::unit(2782722032u),
            -0x1.c56720p-4f);
}

TEST_F(DitherTest, SeedStartsAt22222AndTakesTwoDrawsPerSample) {
  EXPECT_EQ(seed_at_process_start, 22222u);
  OwnedDither dither(16000, 1);
  dither.run({0.0f});
  EXPECT_EQ(dither_noise_seed, 2782722032u);
  dither.run({0.0f, 0.0f, 0.0f});
  uint32_t expected = 2782722032u;
  for (int i = 0; i < 6; ++i) expected = ReferenceDither::next(expected);
  EXPECT_EQ(dither_noise_seed, expected);
}

// With no history and the gate open, v = noise + x*32765 crosses the rounding threshold 0.5 at
// x*32765 = 0.5 + 0.110694...; so the first sample shows the first draw pair's noise directly.
TEST_F(DitherTest, FirstNoiseValueDecidesTheRoundingAtItsThreshold) {
  struct Case {
    float scaled;
    int16_t expected;
  };
  for (const Case c : {Case{0.6105f, 0}, Case{0.6108f, 1}, Case{0.6f, 0}, Case{0.4f, 0}}) {
    dither_noise_seed = 22222;
    OwnedDither dither(16000, 1, 0);
    EXPECT_EQ(dither.run({c.scaled / 32765.0f})[0], c.expected) << "scaled " << c.scaled;
  }
  // The same sample with the gate closed has no noise to pull it down.
  dither_noise_seed = 22222;
  OwnedDither gated(16000, 1, 17);
  EXPECT_EQ(gated.run({0.6f / 32765.0f})[0], 1);
}

// ---------------------------------------------------------------------------------------------
// Known answers for short inputs from a fresh run state (960 silent frames) and seed 22222,
// worked step by step in single precision. At 16000 Hz, first frame: 0.25 * 32765 = 8191.25,
// gated (no noise, no error), floor(8191.75) = 8191. Second: s = -16382.5, noise from draws
// 3 and 4 = +0.0292171, v = -16382.4707, output -16382, error 0.5. Third: f = e1 = 0.5,
// s = 3276.5 - 0.5 = 3276, noise 0.379974, output 3276, error 0. Fifth: s = -10920.8242,
// noise -0.67947, v = -10921.5039, output -10922 (noise moved it by one step).
struct KnownAnswer {
  const char* name;
  int rate;
  int channels;
  std::vector<float> input;
  std::vector<int16_t> expected;
  uint32_t seed_after;
  int silent_frames_after;
  std::vector<float> errors_after;  // channel by channel, most recent first
  std::vector<float> shaping_after;
};

void PrintTo(const KnownAnswer& c, std::ostream* out) {
  *out << c.name;
}

class DitherKnownAnswerTest : public ::testing::TestWithParam<KnownAnswer> {};

TEST_P(DitherKnownAnswerTest, MatchesHandWorkedSamples) {
  const KnownAnswer& k = GetParam();
  dither_noise_seed = 22222;
  OwnedDither dither(k.rate, k.channels);
  EXPECT_EQ(dither.run(k.input), k.expected);
  EXPECT_EQ(dither_noise_seed, k.seed_after);
  EXPECT_EQ(dither.state.silent_frames, k.silent_frames_after);
  EXPECT_EQ(dither.errors, k.errors_after);
  EXPECT_EQ(dither.shaping, k.shaping_after);
}

INSTANTIATE_TEST_SUITE_P(
    ShortInputs, DitherKnownAnswerTest,
    ::testing::Values(
        KnownAnswer{"rate16000_mono",
                    16000,
                    1,
                    {0.25f, -0.5f, 0.1f, 0.75f, -0.3333f, 0.0001f, 0.0f, 0.0f},
                    {8191, -16382, 3276, 24574, -10922, 4, 1, -1},
                    2534415902u,
                    2,
                    {-0x1.cf22cp-2f, 0x1.186eap-1f, -0x1.cf22cp-2f, -0x1.2dp+0f},
                    {0x1.186eap-1f, -0x1.cf22cp-2f, -0x1.2dp+0f, 0x1p-2f}},
        KnownAnswer{
            "rate48000_stereo",
            48000,
            2,
            {0.25f, -0.125f, -0.5f, 0.5f, 0.1f, 0.2f, 0.75f, -0.9f, -0.3333f, 0.01f, 0.0001f, 0.0f},
            {8188, -4094, -16376, 16377, 3274, 6549, 24567, -29475, -10919, 324, 6, 4},
            1974813766u,
            0,
            {0x1.f1abap-1f, 0x1.26p-2f, 0x1.dep-2f, -0x1.738p-3f, 0x1.afc1fp-2f, -0x1.f57p-2f,
             0x1.f4p-3f, -0x1.edp-2f},
            {-0x1.c0b02p+0f, 0x1.5b2492p+1f, -0x1.c87234p+0f, 0x1.1e632p+0f, -0x1.ca07c2p+1f,
             0x1.852882p+1f, -0x1.3a2738p+1f, 0x1.1e632p+0f}},
        KnownAnswer{"rate44100_mono",
                    44100,
                    1,
                    {0.25f, -0.5f, 0.1f, 0.75f, -0.3333f, 0.0001f, 0.0f, 0.0f},
                    {8188, -16376, 3275, 24565, -10918, 6, -3, 2},
                    2534415902u,
                    2,
                    {-0x1.435acp-1f, 0x1.0ceacp-4f, -0x1.03408p-3f, -0x1.074p+0f},
                    {-0x1.50d6bp+1f, 0x1.886756p+1f, -0x1.6cf7p+1f, 0x1.964954p-2f}}),
    [](const ::testing::TestParamInfo<KnownAnswer>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Long signals against the reference model, in calls of uneven sizes (0 included), with sound,
// full scale, beyond full scale, silences just short of and past each silence threshold.
std::vector<float> test_signal(int frames, int channels, uint32_t salt) {
  std::vector<float> signal(static_cast<size_t>(frames) * channels);
  uint32_t z = 12345u + salt;
  for (int n = 0; n < frames; ++n) {
    const int phase = n % 700;
    // Silences of 16, 17, 18, 64, 65 and 200 frames, in that order, within each 700 frames.
    const bool quiet = (phase >= 40 && phase < 56) || (phase >= 100 && phase < 117) ||
                       (phase >= 160 && phase < 178) || (phase >= 230 && phase < 294) ||
                       (phase >= 330 && phase < 395) || (phase >= 450 && phase < 650);
    for (int ch = 0; ch < channels; ++ch) {
      z = z * 1664525u + 1013904223u;
      float x = (n & 1) ? -0.0f : 0.0f;  // both zeros count as silence
      if (!quiet) {
        const float tone = 0.6f * static_cast<float>(std::sin(0.05 * n + ch));
        const float hiss = (static_cast<float>(z >> 8) / 16777216.0f - 0.5f) * 1e-3f;
        x = tone + hiss;
        if (phase == 20) x = 1.0f;
        if (phase == 21) x = -1.0f;
        if (phase == 22) x = 1.25f;
        if (phase == 23) x = -1.25f;
        if (phase >= 660) x *= 1e-4f;  // around one step: the error feedback dominates
      } else if (ch == 1 && phase == 500) {
        x = 1e-6f;  // one channel alone breaks the silence of a frame
      }
      signal[static_cast<size_t>(n) * channels + ch] = x;
    }
  }
  return signal;
}

struct ReferenceCase {
  int rate;
  int channels;
};

void PrintTo(const ReferenceCase& c, std::ostream* out) {
  *out << c.rate << " Hz, " << c.channels << " channels";
}

class DitherReferenceTest : public ::testing::TestWithParam<ReferenceCase> {};

TEST_P(DitherReferenceTest, MatchesReferenceSampleForSampleAcrossCalls) {
  const auto [rate, channels] = GetParam();
  const int total_frames = 5000;
  const std::vector<float> signal = test_signal(total_frames, channels, rate + channels);
  const int call_sizes[] = {1, 0, 7, 333, 1024, 0, 5760, 16, 17, 960};

  dither_noise_seed = 987654321u;
  uint32_t reference_seed = dither_noise_seed;
  OwnedDither engine(rate, channels);
  ReferenceDither reference(rate, channels);
  int position = 0;
  for (int call = 0; position < total_frames; ++call) {
    const int frames = std::min(call_sizes[call % 10], total_frames - position);
    const std::vector<float> block(
        signal.begin() + static_cast<ptrdiff_t>(position) * channels,
        signal.begin() + static_cast<ptrdiff_t>(position + frames) * channels);
    const std::vector<int16_t> expected = reference.run(block, reference_seed);
    ASSERT_EQ(engine.run(block), expected) << "call " << call << " at frame " << position;
    ASSERT_EQ(dither_noise_seed, reference_seed);
    expect_same_state(engine, reference);
    position += frames;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rates, DitherReferenceTest,
    ::testing::Values(ReferenceCase{16000, 1}, ReferenceCase{16000, 2}, ReferenceCase{16000, 6},
                      ReferenceCase{48000, 1}, ReferenceCase{48000, 2}, ReferenceCase{48000, 3},
                      ReferenceCase{44100, 1}, ReferenceCase{44100, 2}, ReferenceCase{44100, 8},
                      ReferenceCase{8000, 1}, ReferenceCase{24000, 2}, ReferenceCase{96000, 5}),
    [](const ::testing::TestParamInfo<ReferenceCase>& info) {
      return "rate" + std::to_string(info.param.rate) + "_ch" + std::to_string(info.param.channels);
    });

// ---------------------------------------------------------------------------------------------
// The silence rule.

TEST_F(DitherTest, RunThatStartsSilentStaysExactZeros) {
  OwnedDither dither(16000, 2);
  for (int call = 0; call < 5; ++call) {
    EXPECT_EQ(dither.run(std::vector<float>(2 * 500, 0.0f)), std::vector<int16_t>(2 * 500, 0));
    EXPECT_EQ(dither.state.silent_frames, 960);
  }
  EXPECT_EQ(dither.errors, std::vector<float>(8, 0.0f));
}

// x = 0.5 scales to 16382.5 exactly, the rounding's tie: without noise it always gives 16383,
// with noise the sign of the noise decides. Over many seeds that separates the two at a glance.
TEST_F(DitherTest, FirstSoundingFrameAfterSilenceGetsNoNoiseTheSecondDoes) {
  std::set<int> first_frame, second_frame;
  for (uint32_t seed = 1; seed <= 64; ++seed) {
    dither_noise_seed = seed * 2654435761u;
    OwnedDither dither(16000, 1);
    const std::vector<int16_t> out = dither.run({0.5f, 0.5f});
    first_frame.insert(out[0]);
    second_frame.insert(out[1]);
  }
  EXPECT_EQ(first_frame, (std::set<int>{16383}));
  EXPECT_EQ(second_frame, (std::set<int>{16382, 16383}));
}

// silent_frames as the previous call left it, against the gate at more than 16.
class DitherGateBoundaryTest : public ::testing::TestWithParam<std::pair<int, bool>> {};

TEST_P(DitherGateBoundaryTest, NoiseOnlyAtSixteenOrFewerSilentFrames) {
  const auto [silent_frames, expect_noise] = GetParam();
  std::set<int> outputs;
  bool any_error_fed_back = false;
  for (uint32_t seed = 1; seed <= 64; ++seed) {
    dither_noise_seed = seed * 2654435761u;
    OwnedDither dither(16000, 1, silent_frames);
    outputs.insert(dither.run({0.5f})[0]);
    any_error_fed_back = any_error_fed_back || dither.errors[0] != 0.0f;
    EXPECT_EQ(dither.state.silent_frames, 0);
  }
  EXPECT_EQ(outputs.size() > 1, expect_noise);
  EXPECT_EQ(any_error_fed_back, expect_noise);
}

INSTANTIATE_TEST_SUITE_P(Counts, DitherGateBoundaryTest,
                         ::testing::Values(std::pair{0, true}, std::pair{15, true},
                                           std::pair{16, true}, std::pair{17, false},
                                           std::pair{64, false}, std::pair{960, false}));

// After sound: silent frames 1 to 17 are dithered; 18 gets no noise but still subtracts frame
// 17's error (so -1, 0 or 1 at 16000 Hz) and feeds back zero; from 19 on it is exactly 0.
TEST_F(DitherTest, SilenceAfterSoundFadesOutAtFramesEighteenAndNineteen) {
  std::set<int> frame18_values;
  std::set<int> early_values;
  for (uint32_t seed = 1; seed <= 64; ++seed) {
    dither_noise_seed = seed * 2654435761u;
    OwnedDither dither(16000, 1, 0);
    std::vector<float> sound(50);
    for (int n = 0; n < 50; ++n) sound[n] = 0.3f * static_cast<float>(std::sin(0.3 * n));
    dither.run(sound);

    const std::vector<int16_t> first17 = dither.run(std::vector<float>(17, 0.0f));
    early_values.insert(first17.begin(), first17.end());
    EXPECT_EQ(dither.state.silent_frames, 17);
    const float error17 = dither.errors[0];
    ASSERT_NE(error17, 0.0f) << "frame 17 was not dithered";

    const int16_t frame18 = dither.run({0.0f})[0];
    EXPECT_EQ(frame18, static_cast<int16_t>(std::floor(static_cast<double>(-error17) + 0.5)));
    EXPECT_GE(frame18, -1);
    EXPECT_LE(frame18, 1);
    EXPECT_EQ(dither.errors[0], 0.0f);
    EXPECT_EQ(dither.errors[1], error17);
    frame18_values.insert(frame18);

    EXPECT_EQ(dither.run(std::vector<float>(100, 0.0f)), std::vector<int16_t>(100, 0));
  }
  EXPECT_GT(early_values.size(), 1u) << "the first 17 silent frames carry noise";
  EXPECT_EQ(frame18_values, (std::set<int>{-1, 0, 1}));
}

TEST_F(DitherTest, SilenceGateDecidedPerFrameAcrossAllChannels) {
  // Frame with one sounding channel resets the count for both channels.
  OwnedDither dither(16000, 2, 0);
  dither.run(std::vector<float>(2 * 30, 0.0f));
  EXPECT_EQ(dither.state.silent_frames, 30);
  dither.run({0.0f, 1e-6f});
  EXPECT_EQ(dither.state.silent_frames, 0);
  dither.run({0.0f, 0.0f, -0.0f, -0.0f});  // negative zero is silence too
  EXPECT_EQ(dither.state.silent_frames, 2);
}

// The shaping history is cleared at entry after more than 64 silent frames, on every channel,
// never inside the call that crosses the mark.
TEST_F(DitherTest, ShapingHistoryClearedOnlyAtTheNextCallAfterSixtyFourSilentFrames) {
  OwnedDither dither(48000, 2, 0);
  std::vector<float> sound(2 * 40);
  for (int n = 0; n < 80; ++n) sound[n] = 0.4f * static_cast<float>(std::cos(0.7 * n));
  dither.run(sound);
  dither.run(std::vector<float>(2 * 70, 0.0f));
  EXPECT_EQ(dither.state.silent_frames, 70);
  bool any_shaping_left = false;
  for (float f : dither.shaping) any_shaping_left = any_shaping_left || f != 0.0f;
  ASSERT_TRUE(any_shaping_left) << "the crossing call must not clear it";
  const std::vector<float> errors_before = dither.errors;

  dither.run({});
  EXPECT_EQ(dither.shaping, std::vector<float>(8, 0.0f));
  EXPECT_EQ(dither.errors, errors_before);
}

// A call with no frames only clears (above 64) and caps (at 960): no seed, no output, no errors.
struct ZeroFrameCase {
  int silent_frames_before;
  bool cleared;
  int silent_frames_after;
};

void PrintTo(const ZeroFrameCase& c, std::ostream* out) {
  *out << c.silent_frames_before << " silent frames before";
}

class DitherZeroFrameTest : public ::testing::TestWithParam<ZeroFrameCase> {};

TEST_P(DitherZeroFrameTest, OnlyClearsAndCaps) {
  const ZeroFrameCase c = GetParam();
  dither_noise_seed = 4242u;
  OwnedDither dither(44100, 3, c.silent_frames_before);
  for (int i = 0; i < 12; ++i) {
    dither.errors[i] = 0.25f * (i + 1);
    dither.shaping[i] = -0.5f * (i + 1);
  }
  const std::vector<float> errors_before = dither.errors;
  const std::vector<float> shaping_before = dither.shaping;
  int16_t canary = 777;
  const float no_input = 0.0f;
  dither_to_int16(&dither.state, &canary, &no_input, 0, 3);
  EXPECT_EQ(canary, 777);
  EXPECT_EQ(dither_noise_seed, 4242u);
  EXPECT_EQ(dither.errors, errors_before);
  EXPECT_EQ(dither.shaping, c.cleared ? std::vector<float>(12, 0.0f) : shaping_before);
  EXPECT_EQ(dither.state.silent_frames, c.silent_frames_after);
}

INSTANTIATE_TEST_SUITE_P(Counts, DitherZeroFrameTest,
                         ::testing::Values(ZeroFrameCase{0, false, 0}, ZeroFrameCase{64, false, 64},
                                           ZeroFrameCase{65, true, 65},
                                           ZeroFrameCase{960, true, 960},
                                           ZeroFrameCase{961, true, 960},
                                           ZeroFrameCase{100000, true, 960}));

// ---------------------------------------------------------------------------------------------
// The process-wide sequence, the state across calls, the limits.

TEST_F(DitherTest, ConsecutiveRunsContinueTheNoiseSequence) {
  std::vector<float> input(2 * 400);
  for (size_t i = 0; i < input.size(); ++i)
    input[i] = 0.2f * static_cast<float>(std::sin(0.01 * i));
  OwnedDither first(16000, 2);
  const std::vector<int16_t> a = first.run(input);
  const uint32_t seed_between = dither_noise_seed;
  OwnedDither second(16000, 2);
  const std::vector<int16_t> b = second.run(input);
  EXPECT_NE(a, b);

  uint32_t expected = 22222;
  for (size_t i = 0; i < 2 * input.size(); ++i) expected = ReferenceDither::next(expected);
  EXPECT_EQ(seed_between, expected);
  for (size_t i = 0; i < 2 * input.size(); ++i) expected = ReferenceDither::next(expected);
  EXPECT_EQ(dither_noise_seed, expected);

  // Restarting the sequence reproduces the first run exactly.
  dither_noise_seed = 22222;
  OwnedDither again(16000, 2);
  EXPECT_EQ(again.run(input), a);
}

TEST_F(DitherTest, SplittingABlockIntoCallsChangesNothing) {
  const std::vector<float> signal = test_signal(3000, 2, 7);
  OwnedDither whole(48000, 2);
  const std::vector<int16_t> expected = whole.run(signal);
  const uint32_t seed_after_whole = dither_noise_seed;

  dither_noise_seed = 22222;
  OwnedDither pieces(48000, 2);
  std::vector<int16_t> joined;
  for (size_t start = 0; start < signal.size(); start += 2 * 37) {
    const size_t end = std::min(signal.size(), start + 2 * 37);
    const std::vector<int16_t> part =
        pieces.run(std::vector<float>(signal.begin() + start, signal.begin() + end));
    joined.insert(joined.end(), part.begin(), part.end());
  }
  EXPECT_EQ(joined, expected);
  EXPECT_EQ(dither_noise_seed, seed_after_whole);
  EXPECT_EQ(pieces.errors, whole.errors);
  EXPECT_EQ(pieces.shaping, whole.shaping);
}

TEST_F(DitherTest, FullScaleAt16000StaysWithinTheTopFiveSteps) {
  for (int channels : {1, 2, 7}) {
    OwnedDither dither(16000, channels);
    const std::vector<int16_t> out = dither.run(std::vector<float>(channels * 20000, 1.0f));
    EXPECT_EQ(out[0], 32765) << "first frame after silence: no noise";
    const std::set<int16_t> values(out.begin(), out.end());
    EXPECT_GE(*values.begin(), 32763);
    EXPECT_LE(*values.rbegin(), 32767);
    EXPECT_GE(values.size(), 4u) << "noise spreads the values";
  }
}

// The largest float below 0.5 plus 0.5 is a tie in single precision (it would round up to 1);
// widened to double first it stays below 1. A gated silent frame outputs floor(-e1 + 0.5).
TEST_F(DitherTest, FinalRoundingAddsTheHalfInDouble) {
  OwnedDither dither(16000, 1, 960);
  dither.errors[0] = -0x1.fffffep-2f;
  EXPECT_EQ(dither.run({0.0f})[0], 0);
  dither.errors[0] = -0.5f;
  EXPECT_EQ(dither.run({0.0f, 0.0f})[0], 1);
}

// A gated silent frame at 16000 Hz outputs floor(v + 0.5) with v = -e1, which lets the final
// rounding be checked directly: at and around every half step of the 16-bit range, and beyond it.
TEST_F(DitherTest, FinalRoundingIsTheFloorOfVPlusOneHalfEverywhere) {
  OwnedDither dither(16000, 1, 960);
  auto round_of = [&](float v) {
    // Earlier probes leave their values in the histories, infinite for the last few.
    std::fill(dither.errors.begin(), dither.errors.end(), 0.0f);
    std::fill(dither.shaping.begin(), dither.shaping.end(), 0.0f);
    dither.errors[0] = -v;
    return dither.run({0.0f})[0];
  };
  for (int k = -32768; k <= 32767; ++k) {
    for (float centre : {static_cast<float>(k), static_cast<float>(k) - 0.5f}) {
      float v = std::nextafter(std::nextafter(centre, -1e9f), -1e9f);
      for (int step = 0; step < 5; ++step, v = std::nextafter(v, 1e9f)) {
        if (v < -32768.0f || v > 32767.0f) continue;
        ASSERT_EQ(round_of(v), static_cast<int16_t>(std::floor(static_cast<double>(v) + 0.5)))
            << std::hexfloat << v;
      }
    }
  }
  for (float tiny : {0x1p-126f, -0x1p-126f, 0x1p-149f, -0x1p-149f, 1e-30f, -1e-30f}) {
    EXPECT_EQ(round_of(tiny), 0) << std::hexfloat << tiny;
  }
  EXPECT_EQ(round_of(32767.4f), 32767);
  EXPECT_EQ(round_of(40000.0f), 32767);
  EXPECT_EQ(round_of(-40000.0f), -32768);
  EXPECT_EQ(round_of(INFINITY), 32767);
  EXPECT_EQ(round_of(-INFINITY), -32768);
  EXPECT_EQ(round_of(NAN), 32767);  // kept off the integer conversion
}

TEST_F(DitherTest, BeyondFullScaleIsLimitedAndTheErrorHeldToOneAndAHalf) {
  OwnedDither dither(16000, 2, 0);
  EXPECT_EQ(dither.run({1.5f, -1.5f}), (std::vector<int16_t>{32767, -32768}));
  EXPECT_EQ(dither.errors[0], -1.5f);
  EXPECT_EQ(dither.errors[4], 1.5f);
  // The next frame feeds those errors back: 0.5 * 32765 + 1.5 + noise, within 16383..16385.
  const std::vector<int16_t> next = dither.run({0.5f, 0.5f});
  EXPECT_GE(next[0], 16383);
  EXPECT_LE(next[0], 16385);
}

// ---------------------------------------------------------------------------------------------
// Through the whole 16 kHz path: ravelin's float output is the resampled signal before clipping
// and conversion; clipped and run through the reference model from seed 22222 (a fresh process),
// it must give ravelin's 16-bit file sample for sample.
struct PathCase {
  const char* name;
  int channels;
  fixtures::SignalKind kind;
};

void PrintTo(const PathCase& c, std::ostream* out) {
  *out << c.name;
}

class DitherWholePathTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(DitherWholePathTest, SixteenKilohertzFileMatchesTheReferenceModel) {
  const PathCase c = GetParam();
  test_support::TempDir dir;
  fixtures::LinkSpec link;
  link.channels = c.channels;
  link.frames = 2 * 48000 + 123;
  link.signal.kind = c.kind;
  link.signal.amplitude = 0.5;
  link.signal.channel_step_hz = 55.0;
  const std::string input = dir.file("x.opus");
  fixtures::write_opus_file(input, link);

  auto convert = [&](const std::string& output, std::vector<std::string> options) {
    options.insert(options.end(), {"--quiet", "--rate", "16000", input, output});
    const test_support::RunResult result = test_support::run_program(RAVELIN_PATH, options);
    EXPECT_EQ(result.status, 0) << result.err;
    return test_support::read_bytes(output);
  };
  const std::vector<unsigned char> float_file = convert(dir.file("float.wav"), {"--float"});
  const std::vector<unsigned char> int_file = convert(dir.file("int.wav"), {});
  const test_support::WavInfo float_info = test_support::parse_wav(float_file);
  const test_support::WavInfo int_info = test_support::parse_wav(int_file);
  ASSERT_TRUE(float_info.valid);
  ASSERT_TRUE(int_info.valid);
  ASSERT_EQ(float_info.bits, 32);

  std::vector<float> resampled((float_file.size() - float_info.data_offset) / 4);
  std::memcpy(resampled.data(), float_file.data() + float_info.data_offset, resampled.size() * 4);
  float clip_memory[8] = {};
  opus_pcm_soft_clip(resampled.data(), static_cast<int>(resampled.size()) / c.channels, c.channels,
                     clip_memory);

  uint32_t seed = 22222;
  ReferenceDither reference(16000, c.channels);
  const std::vector<int16_t> expected = reference.run(resampled, seed);
  const std::vector<int16_t> actual = test_support::wav_samples16(int_file, int_info);
  ASSERT_EQ(actual.size(), 16000u * 2 * c.channels + 41 * c.channels);
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t i = 0; i < actual.size(); ++i) {
    ASSERT_EQ(actual[i], expected[i]) << "sample " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Signals, DitherWholePathTest,
    ::testing::Values(PathCase{"mono_music", 1, fixtures::SignalKind::music},
                      PathCase{"stereo_speech", 2, fixtures::SignalKind::speech},
                      PathCase{"stereo_sine", 2, fixtures::SignalKind::sine}),
    [](const ::testing::TestParamInfo<PathCase>& info) { return std::string(info.param.name); });

}  // namespace
