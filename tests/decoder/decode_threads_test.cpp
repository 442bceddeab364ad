// One run on one thread or on two: the same bytes, the same messages in the same order, the same
// status, for every option case, every damaged input, write errors, and runs stopped after any
// block. Runs in process, on the tests' own build of the decode loop (decode_loop_test_hooks.h).
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "bad_input_table.h"
#include "decision_cases.h"
#include "decode_loop_test_hooks.h"
#include "decoder_main.h"
#include "dither.h"
#include "opus_fixtures.h"
#include "shared_state.h"
#include "stream_report.h"
#include "temp_dir.h"
#include "usable_cpus.h"
#include "wav_reader.h"

namespace {

using test_support::TempDir;

// Everything the run said, in order: its text and, marked inline, what it reported as data.
class RecordingReceiver : public RunMessageReceiver {
 public:
  std::string log;
  void message(std::string_view text) override { log.append(text); }
  void failed(RunFailure reason, int system_error) override {
    log += "<failed " + std::to_string(static_cast<int>(reason)) + " " +
           std::to_string(system_error) + ">";
  }
  void damage_passed_over() override { log += "<damage>"; }
  void older_file_kept() override { log += "<older file kept>"; }
  // Kept apart from the log, which both ways of running must share.
  void draws_planned(uint64_t draws) override {
    ++plans;
    planned = static_cast<int64_t>(draws);
  }
  int plans = 0;
  int64_t planned = -1;
};

struct Outcome {
  int status = -1;
  std::string log;
  std::optional<std::vector<unsigned char>> output;  // nullopt: no regular file at the name
  std::optional<std::vector<unsigned char>> range_log;
  int64_t decoded = 0;   // progress_decoded_samples after the run
  int threads_used = 0;  // 0: the run ended before its decode loop
  int plans = 0;         // times the run said its draws
  int64_t planned = -1;  // the draws it said
  uint32_t seed_before = 0;
  uint32_t seed_after = 0;
};

std::optional<std::vector<unsigned char>> file_bytes(const std::string& path) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(path, error))) {
    return std::nullopt;
  }
  return test_support::read_bytes(path);
}

// A case: makes its input in a folder, then runs with `args`, where "IN", "OUT" and "RANGE"
// stand for the input, the output and a range log in that folder.
struct Case {
  std::string name;
  std::function<std::string(const std::string& folder)> make;
  std::vector<std::string> args;
  std::string output_name;  // empty: the .wav beside the input
  rlim_t size_limit = RLIM_INFINITY;
  // Threads a run told to take two takes, once it gets as far as decoding: one for the
  // diagnostics that hook into the decoder and for streams wider than 4 channels.
  int threads = 2;
};

void PrintTo(const Case& c, std::ostream* out) {
  *out << c.name;
}

struct RunOptions {
  int threads;
  int64_t stop_after_block = -1;
  uint32_t dither_seed = 22222;
};

// Runs `c` in `folder` (made afresh, so both runs see the same paths) and moves the folder
// aside to `kept` afterwards.
Outcome run_case(const Case& c, const std::string& folder, const std::string& kept,
                 const RunOptions& options) {
  std::filesystem::create_directory(folder);
  const std::string input = c.make(folder);
  const std::string output =
      c.output_name.empty() ? bad_input_table::output_for(input) : folder + "/" + c.output_name;
  const std::string range = folder + "/range.txt";
  std::vector<std::string> args = {"ravelin"};
  for (const std::string& a : c.args) {
    args.push_back(a == "IN" ? input : a == "OUT" ? output : a == "RANGE" ? range : a);
  }
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  // A progress line left open by an earlier run would add a line break to this run's first
  // message: close it, so every run starts alike.
  end_progress_line();
  dither_noise_seed = options.dither_seed;
  decode_loop_test_hooks.threads = options.threads;
  decode_loop_test_hooks.stop_after_block = options.stop_after_block;
  progress_decoded_samples.store(0);
  // The simulated loss draws from the C library's one sequence, which starts as if seeded 1.
  std::srand(1);

  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  if (c.size_limit != RLIM_INFINITY) {
    // A write past the limit fails with EFBIG instead of ending the process.
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limited = {c.size_limit, saved.rlim_max};
    setrlimit(RLIMIT_FSIZE, &limited);
  }
  RecordingReceiver receiver;
  Outcome outcome;
  outcome.status = decoder_main(static_cast<int>(args.size()), argv.data(), receiver);
  if (c.size_limit != RLIM_INFINITY) setrlimit(RLIMIT_FSIZE, &saved);

  outcome.threads_used = decode_loop_test_hooks.threads_used;
  decode_loop_test_hooks = DecodeLoopTestHooks{};
  outcome.log = receiver.log;
  outcome.plans = receiver.plans;
  outcome.planned = receiver.planned;
  outcome.seed_before = options.dither_seed;
  outcome.seed_after = dither_noise_seed;
  outcome.output = file_bytes(output);
  outcome.range_log = file_bytes(range);
  outcome.decoded = progress_decoded_samples.load();
  std::filesystem::rename(folder, kept);
  return outcome;
}

void expect_same(const Outcome& one, const Outcome& two) {
  EXPECT_EQ(one.status, two.status);
  EXPECT_EQ(one.log, two.log);
  EXPECT_EQ(one.output.has_value(), two.output.has_value());
  // Compared whole, not printed: a mismatch would print megabytes.
  EXPECT_TRUE(one.output == two.output) << "the outputs differ";
  EXPECT_TRUE(one.range_log == two.range_log) << "the range logs differ";
  EXPECT_EQ(one.decoded, two.decoded);
}

// Runs `c` on one thread, then on two, from the same dither state; returns both outcomes.
std::pair<Outcome, Outcome> run_both(const Case& c, int64_t stop_after_block = -1) {
  TempDir dir;
  const std::string folder = dir.file("run");
  const std::string tag = std::to_string(stop_after_block);
  Outcome one = run_case(c, folder, dir.file("one" + tag), {1, stop_after_block});
  Outcome two = run_case(c, folder, dir.file("two" + tag), {2, stop_after_block});
  return {std::move(one), std::move(two)};
}

fixtures::LinkSpec tone(int channels, int64_t frames, uint32_t input_rate = 48000) {
  fixtures::LinkSpec link;
  link.channels = channels;
  link.frames = frames;
  link.input_sample_rate = input_rate;
  link.signal.kind = fixtures::SignalKind::sine;
  link.signal.frequency_hz = 330.0;
  link.signal.channel_step_hz = 110.0;
  // Loud enough that the soft clip has work to do.
  link.signal.amplitude = 0.9;
  link.complexity = 0;
  return link;
}

std::function<std::string(const std::string&)> opus_of(std::vector<fixtures::LinkSpec> links) {
  const std::vector<unsigned char> bytes = fixtures::make_opus(links);
  return [bytes](const std::string& folder) {
    const std::string path = folder + "/in.opus";
    fixtures::write_bytes(path, bytes);
    return path;
  };
}

// Two links at other rates and a third at 6 channels would fail the chain; this one keeps the
// channels and changes the rate, gain, pre-skip and tags, with a hole in its middle link.
std::vector<fixtures::LinkSpec> mixed_chain() {
  fixtures::LinkSpec first = tone(2, 48000 + 123, 44100);
  first.comments = {"TITLE=first", "ARTIST=someone"};
  fixtures::LinkSpec second = tone(2, 48000 * 2 + 7, 16000);
  second.output_gain = -512;
  second.damage = fixtures::Damage::missing_page;
  second.frame_ms = 60.0;
  fixtures::LinkSpec third = tone(2, 30000);
  third.pre_skip = 0;
  third.version = 7;
  return {first, second, third};
}

// The options beyond the decision table, on inputs with more to them than one second of tone.
std::vector<Case> option_cases() {
  const auto stereo = opus_of({tone(2, 48000 * 3)});
  const auto three = opus_of({tone(3, 48000 * 2)});
  const auto four = opus_of({tone(4, 48000 * 2)});
  const auto six = opus_of({tone(6, 48000 * 2)});
  const auto eight = opus_of({tone(8, 48000 * 2)});
  const auto chain = opus_of(mixed_chain());
  const auto mixed_channels = opus_of({tone(1, 9600 * 3), tone(2, 9600 * 4)});
  fixtures::LinkSpec long_packets = tone(2, 48000 * 2);
  long_packets.frame_ms = 120.0;
  return {
      {"Default", stereo, {"IN", "OUT"}, "o.wav"},
      {"Rate16000", stereo, {"--rate", "16000", "IN", "OUT"}, "o.wav"},
      {"Rate44100Raw", stereo, {"--rate", "44100", "IN", "OUT"}, "o.raw"},
      {"NoDither", stereo, {"--no-dither", "--rate", "16000", "IN", "OUT"}, "o.wav"},
      {"Float", stereo, {"--float", "--rate", "16000", "IN", "OUT"}, "o.wav"},
      {"Float48k", stereo, {"--float", "IN", "OUT"}, "o.wav"},
      {"Gain", stereo, {"--gain", "-6", "--rate", "16000", "IN", "OUT"}, "o.wav"},
      {"GainUp", stereo, {"--gain", "9", "IN", "OUT"}, "o.wav"},
      {"Quiet", stereo, {"--quiet", "--rate", "16000", "IN", "OUT"}, "o.wav"},
      {"ForceWav", stereo, {"--force-wav", "--rate", "16000", "IN", "OUT"}, "o.raw"},
      {"ThreeChannelsReordered", three, {"--rate", "16000", "IN", "OUT"}, "o.wav"},
      {"ThreeChannels48k", three, {"IN", "OUT"}, "o.wav"},
      {"ThreeChannelsRaw", three, {"IN", "OUT"}, "o.raw"},
      {"FourChannels", four, {"--rate", "16000", "IN", "OUT"}, "o.wav"},
      {"SixChannelsReordered", six, {"--rate", "16000", "IN", "OUT"}, "o.wav", RLIM_INFINITY, 1},
      {"SixChannelsRaw", six, {"IN", "OUT"}, "o.raw", RLIM_INFINITY, 1},
      {"EightChannels", eight, {"--rate", "16000", "IN", "OUT"}, "o.wav", RLIM_INFINITY, 1},
      {"EightChannelsForcedStereo", eight, {"--force-stereo", "IN", "OUT"}, "o.wav"},
      {"PacketsOf120ms", opus_of({long_packets}), {"--rate", "16000", "IN", "OUT"}, "o.wav"},
      {"ChainOfRatesAndAHole", chain, {"IN", "OUT"}, "o.wav"},
      {"ChainAtARate", chain, {"--rate", "16000", "IN", "OUT"}, "o.wav"},
      {"ChainForcedStereo", chain, {"--force-stereo", "--rate", "8000", "IN", "OUT"}, "o.wav"},
      {"ChainOfChannelCounts", mixed_channels, {"--rate", "16000", "IN", "OUT"}, "o.wav"},
      {"PacketLoss",
       stereo,
       {"--packet-loss", "20", "--rate", "16000", "IN", "OUT"},
       "o.wav",
       RLIM_INFINITY,
       1},
      {"RangeLog",
       stereo,
       {"--save-range", "RANGE", "--rate", "16000", "IN", "OUT"},
       "o.wav",
       RLIM_INFINITY,
       1},
      {"FullDevice", stereo, {"--rate", "16000", "IN", "/dev/full"}, "o.wav"},
      {"FullDeviceFloat", stereo, {"--float", "IN", "/dev/full"}, "o.wav"},
      // Write errors part way: in the first blocks, and after many.
      {"SizeLimitEarly", stereo, {"--rate", "16000", "IN", "OUT"}, "o.wav", 5000},
      {"SizeLimitLate", chain, {"IN", "OUT"}, "o.wav", 300001},
      {"SizeLimitFloat", stereo, {"--float", "IN", "OUT"}, "o.wav", 123457},
  };
}

std::vector<Case> decision_table_cases() {
  std::vector<Case> cases;
  for (const decision_cases::DecisionCase& d : decision_cases::all()) {
    cases.push_back({std::string("Decision") + d.name,
                     opus_of({tone(d.channels_in, 48000, d.input_rate)}), d.args, d.output_name});
  }
  return cases;
}

std::vector<Case> damaged_input_cases() {
  std::vector<Case> cases;
  for (const bad_input_table::Row& row : bad_input_table::rows()) {
    cases.push_back({"Damaged" + row.name, row.make, {"--rate", "16000", "IN", "OUT"}, ""});
  }
  return cases;
}

class OneOrTwoThreads : public ::testing::TestWithParam<Case> {};

TEST_P(OneOrTwoThreads, SameBytesMessagesAndStatus) {
  const Case& c = GetParam();
  const auto [one, two] = run_both(c);
  expect_same(one, two);
  // Each run took the way it was told, wherever it got as far as decoding.
  EXPECT_EQ(one.threads_used, two.threads_used == 0 ? 0 : 1);
  if (two.threads_used != 0) {
    EXPECT_EQ(two.threads_used, c.threads);
  }
}

INSTANTIATE_TEST_SUITE_P(Options, OneOrTwoThreads, ::testing::ValuesIn(option_cases()),
                         [](const auto& info) { return info.param.name; });
INSTANTIATE_TEST_SUITE_P(Decisions, OneOrTwoThreads, ::testing::ValuesIn(decision_table_cases()),
                         [](const auto& info) { return info.param.name; });
INSTANTIATE_TEST_SUITE_P(DamagedInputs, OneOrTwoThreads, ::testing::ValuesIn(damaged_input_cases()),
                         [](const auto& info) {
                           std::string name = info.param.name;
                           for (char& ch : name) {
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           }
                           return name;
                         });

// The draws a run says it will make, just before its decode loop, are the draws it makes when
// nothing goes wrong: two for each 16-bit sample it writes, none without dither. Where something
// goes wrong (a hole, a cut stream, a write error, a stop), it makes fewer, never more.
class PlannedDraws : public ::testing::TestWithParam<Case> {};

TEST_P(PlannedDraws, AreTheDrawsOfARunThatGoesWell) {
  const Case& c = GetParam();
  TempDir dir;
  for (const int threads : {1, 2}) {
    SCOPED_TRACE(threads);
    const Outcome run = run_case(c, dir.file("run"), dir.file("kept" + std::to_string(threads)),
                                 {threads, -1, 0x01234567});
    if (run.threads_used == 0) {
      // Ended before its decode loop: said nothing and drew nothing.
      EXPECT_EQ(run.plans, 0);
      EXPECT_EQ(run.seed_after, run.seed_before);
      continue;
    }
    ASSERT_EQ(run.plans, 1);
    ASSERT_GE(run.planned, 0);
    const bool dithers = std::find(c.args.begin(), c.args.end(), "--no-dither") == c.args.end() &&
                         std::find(c.args.begin(), c.args.end(), "--float") == c.args.end();
    if (!dithers) {
      EXPECT_EQ(run.planned, 0);
      EXPECT_EQ(run.seed_after, run.seed_before);
      continue;
    }
    const bool went_well = run.status == 0 && run.log.find("<damage>") == std::string::npos &&
                           run.log.find("<failed") == std::string::npos;
    if (went_well) {
      EXPECT_EQ(run.seed_after, dither_seed_after(run.seed_before, run.planned));
      // And those are the samples in the file.
      ASSERT_TRUE(run.output.has_value());
      const bool wav = test_support::parse_wav(*run.output).valid;
      const size_t samples = wav ? test_support::parse_wav(*run.output).frames_in_file() *
                                       test_support::parse_wav(*run.output).channels
                                 : run.output->size() / 2;
      EXPECT_EQ(static_cast<int64_t>(2 * samples), run.planned);
    } else {
      // Fewer draws than said: the seed is one the planned count passes on its way.
      bool passed = false;
      uint32_t seed = run.seed_before;
      for (int64_t draws = 0; draws <= run.planned && !passed; draws += 2) {
        passed = seed == run.seed_after;
        seed = dither_seed_after(seed, 2);
      }
      EXPECT_TRUE(passed) << run.log;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Options, PlannedDraws, ::testing::ValuesIn(option_cases()),
                         [](const auto& info) { return info.param.name; });
INSTANTIATE_TEST_SUITE_P(Decisions, PlannedDraws, ::testing::ValuesIn(decision_table_cases()),
                         [](const auto& info) { return info.param.name; });
INSTANTIATE_TEST_SUITE_P(DamagedInputs, PlannedDraws, ::testing::ValuesIn(damaged_input_cases()),
                         [](const auto& info) {
                           std::string name = info.param.name;
                           for (char& ch : name) {
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           }
                           return name;
                         });

// The write errors really are write errors, on both runs: not a test that passes by two runs
// failing to start alike.
TEST(OneOrTwoThreads, WriteErrorsStopTheRunWithTheirMessage) {
  for (const Case& c : option_cases()) {
    if (c.size_limit == RLIM_INFINITY && c.args.back() != "/dev/full") continue;
    SCOPED_TRACE(c.name);
    const auto [one, two] = run_both(c);
    EXPECT_EQ(two.status, 1);
    EXPECT_NE(two.log.find("Error writing to the output file.\n"), std::string::npos) << two.log;
    EXPECT_GT(two.decoded, 0);
    // Stopped by the error, not at the end.
    EXPECT_EQ(two.log.find("Decoding complete."), std::string::npos) << two.log;
    if (c.size_limit != RLIM_INFINITY) {
      ASSERT_TRUE(two.output.has_value());
      const test_support::WavInfo info = test_support::parse_wav(*two.output);
      ASSERT_TRUE(info.valid);
      EXPECT_TRUE(info.sizes_match_file());
    }
  }
}

// The hook stops the loop after block N exactly as a cleared flag found after block N does,
// on a chain whose links change rate part way, so that stops land before, on and after a link
// change and a hole.
class StopAfterBlock : public ::testing::TestWithParam<int64_t> {};

TEST_P(StopAfterBlock, SameAsOneThreadStoppedThere) {
  const Case c = {"Chain", opus_of(mixed_chain()), {"IN", "OUT"}, "o.wav"};
  const int64_t n = GetParam();
  const auto [one, two] = run_both(c, n);
  expect_same(one, two);
  EXPECT_EQ(two.threads_used, 2);
  EXPECT_EQ(two.status, 0);
  ASSERT_TRUE(two.output.has_value());
  const test_support::WavInfo info = test_support::parse_wav(*two.output);
  ASSERT_TRUE(info.valid);
  EXPECT_TRUE(info.sizes_match_file());
  // A stop before the end says no completion; the decoded count is the blocks taken.
  const bool completes = two.log.find("Decoding complete.") != std::string::npos;
  EXPECT_EQ(completes, n >= 1000) << two.log;
  if (n == 0) {
    EXPECT_EQ(two.decoded, 0);
  }
}

// 0: before the first block; 1, 2: inside the first link; 50, 51: around the first link's end
// (20 ms blocks); 60, 61: inside the second link, near its hole; 1000: past the end.
INSTANTIATE_TEST_SUITE_P(Blocks, StopAfterBlock, ::testing::Values(0, 1, 2, 50, 51, 60, 61, 1000));

// The hook stops where it says: more blocks, more output.
TEST(StopAfterBlockHook, LaterStopsWriteMore) {
  const Case c = {"Stereo", opus_of({tone(2, 48000 * 3)}), {"IN", "OUT"}, "o.wav"};
  TempDir dir;
  size_t previous = 0;
  for (const int64_t n : {1, 5, 40}) {
    const Outcome run = run_case(c, dir.file("run"), dir.file("kept" + std::to_string(n)), {2, n});
    ASSERT_TRUE(run.output.has_value());
    const size_t frames = test_support::parse_wav(*run.output).frames_in_file();
    EXPECT_GT(frames, previous) << n;
    // 20 ms blocks, the first shortened by the pre-skip.
    EXPECT_LE(run.decoded, n * 960) << n;
    EXPECT_GT(run.decoded, (n - 1) * 960) << n;
    previous = frames;
  }
}

// The dither sequence goes on from run to run in one process, the same with two threads: the
// second file of a batch is the same as with one thread.
TEST(DitherAcrossRuns, TheSecondRunOfABatchIsUnchanged) {
  const Case c = {"Stereo", opus_of({tone(2, 48000)}), {"--rate", "16000", "IN", "OUT"}, "o.wav"};
  TempDir dir;
  const std::string folder = dir.file("run");
  run_case(c, folder, dir.file("a1"), {1});
  const uint32_t after_one = dither_noise_seed;
  const Outcome second_one = run_case(c, folder, dir.file("b1"), {1, -1, after_one});
  run_case(c, folder, dir.file("a2"), {2});
  const uint32_t after_two = dither_noise_seed;
  EXPECT_EQ(after_one, after_two);
  const Outcome second_two = run_case(c, folder, dir.file("b2"), {2, -1, after_two});
  expect_same(second_one, second_two);
  // The seed moved: the second run is not the first one again.
  const Outcome first_again = run_case(c, folder, dir.file("c"), {2});
  EXPECT_FALSE(first_again.output == second_two.output);
}

// The processors a run counts are those the process may run on: pinned to one, a run takes one
// thread, whatever the machine has. In a child, so the pin stays there.
TEST(UsableProcessors, APinnedProcessRunsOnOneThread) {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
  EXPECT_GE(usable_cpu_count(), 1);
  EXPECT_LE(usable_cpu_count(), CPU_COUNT(&allowed));

  const Case c = {"Stereo", opus_of({tone(2, 48000)}), {"IN", "OUT"}, "o.wav"};
  TempDir dir;
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
      if (CPU_ISSET(cpu, &allowed)) {
        CPU_SET(cpu, &one);
        break;
      }
    }
    if (sched_setaffinity(0, sizeof one, &one) != 0) _exit(10);
    if (usable_cpu_count() != 1) _exit(11);
    const Outcome run = run_case(c, dir.file("run"), dir.file("kept"), {0});
    _exit(run.status == 0 && run.threads_used == 1 ? 0 : 12);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// The confined decoding process can read no CPU quota: the count its parent found is its limit,
// never raised above what its own affinity allows, and taken away again with 0.
TEST(UsableProcessors, AParentsCountLimitsTheRun) {
  const int own = usable_cpu_count();
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
  limit_usable_cpus(1);
  EXPECT_EQ(usable_cpu_count(), 1);
  limit_usable_cpus(CPU_COUNT(&allowed) + 8);
  EXPECT_EQ(usable_cpu_count(), CPU_COUNT(&allowed));
  limit_usable_cpus(0);
  EXPECT_EQ(usable_cpu_count(), own);
}

}  // namespace
