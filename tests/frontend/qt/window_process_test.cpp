// The real window with its real worker, each case in a process of its own (window_scenarios.cpp):
// batches of drops converted in order, OK against Cancel, Esc and the close box, an attached
// automation object, and the About box during a conversion.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "conversion_files.h"
#include "process_runner.h"
#include "spawned_program.h"
#include "wav_reader.h"

namespace {

using conversion_files::files_under;
using conversion_files::is_full_wav;
using conversion_files::write_opus;

constexpr std::int64_t kSecond = 48000;
// Long enough that a close request lands while the decoder is still inside it.
constexpr std::int64_t kLong = 180 * kSecond;

class WindowProcessTest : public ::testing::Test {
 protected:
  test_support::RunResult run(const std::string& scenario, const std::vector<std::string>& names) {
    std::vector<std::string> arguments = {scenario};
    for (const std::string& name : names) arguments.push_back(path(name));
    test_support::RunResult result = test_support::run_program(WINDOW_SCENARIOS_PATH, arguments);
    EXPECT_EQ(result.signal, 0) << result.err;
    EXPECT_EQ(result.status, 0) << result.err;
    return result;
  }
  std::string path(const std::string& name) const { return folder_.file(name); }

  // The number after `key ` on its line of `out`, or -1.
  static long long number_after(const std::string& out, const std::string& key) {
    const size_t at = out.find(key + " ");
    if (at == std::string::npos) return -1;
    return std::stoll(out.substr(at + key.size() + 1));
  }

  test_support::TempDir folder_;
};

TEST_F(WindowProcessTest, BatchesDroppedDuringAConversionAreConvertedBeforeCompletion) {
  write_opus(path("long.opus"), 2, 30 * kSecond);
  write_opus(path("short.opus"), 1, kSecond / 2);
  fixtures::write_bytes(path("notes.txt"), {'x'});
  write_opus(path("Grüße aus Köln.opus"), 1, 2 * kSecond);

  const test_support::RunResult result =
      run("batches", {"long.opus", "short.opus", "notes.txt", "Grüße aus Köln.opus"});

  EXPECT_EQ(result.out,
            "complete with 0 queued\n"
            "cancel hidden\n"
            // The last file converted was the 2-second one.
            "range 0..2 position 2\n"
            "held-ms " +
                std::to_string(number_after(result.out, "held-ms")) +
                "\n"
                "active 1\n"
                "result 1\n");
  EXPECT_TRUE(is_full_wav(path("long.wav"), 2, 30 * kSecond));
  EXPECT_TRUE(is_full_wav(path("short.wav"), 1, kSecond / 2));
  EXPECT_TRUE(is_full_wav(path("Grüße aus Köln.wav"), 1, 2 * kSecond));
  EXPECT_EQ(files_under(folder_.path()),
            (std::set<std::string>{"long.opus", "long.wav", "short.opus", "short.wav", "notes.txt",
                                   "Grüße aus Köln.opus", "Grüße aus Köln.wav"}));
}

TEST_F(WindowProcessTest, OkEndsAtOnceAndLeavesTheConversionRunning) {
  write_opus(path("long.opus"), 1, kLong);
  write_opus(path("next.opus"), 1, kSecond);
  const test_support::RunResult result = run("ok", {"long.opus", "next.opus"});
  EXPECT_NE(result.out.find("active 1\nresult 1\n"), std::string::npos) << result.out;
  const long long held = number_after(result.out, "held-ms");
  EXPECT_GE(held, 0) << result.out;
  EXPECT_LT(held, 500) << "OK must not pause";
}

class WindowCancelTest : public WindowProcessTest,
                         public ::testing::WithParamInterface<const char*> {};

TEST_P(WindowCancelTest, StopsTheConversionPausesThenEnds) {
  write_opus(path("long.opus"), 1, kLong);
  write_opus(path("next.opus"), 1, kSecond);
  const test_support::RunResult result = run(GetParam(), {"long.opus", "next.opus"});

  EXPECT_NE(result.out.find("active 0\nresult 0\nqueued " + path("next.opus") + "\n"),
            std::string::npos)
      << result.out;
  EXPECT_GE(number_after(result.out, "held-ms"), 500) << result.out;
  // The file in progress was stopped early and still finished as a sound WAV file.
  const test_support::WavInfo wav =
      test_support::parse_wav(test_support::read_bytes(path("long.wav")));
  ASSERT_TRUE(wav.valid);
  EXPECT_TRUE(wav.sizes_match_file());
  EXPECT_LT(wav.frames_in_file(), static_cast<std::uint64_t>(kLong / 3));
  EXPECT_EQ(files_under(folder_.path()),
            (std::set<std::string>{"long.opus", "long.wav", "next.opus"}));
}

INSTANTIATE_TEST_SUITE_P(Requests, WindowCancelTest,
                         ::testing::Values("cancel", "escape", "close-box"), [](const auto& info) {
                           std::string name = info.param;
                           return name == "close-box" ? std::string("CloseBox")
                                  : name == "cancel"  ? std::string("Cancel")
                                                      : std::string("Escape");
                         });

struct ProxyCase {
  const char* scenario;
  const char* expected;
};

void PrintTo(const ProxyCase& c, std::ostream* out) {
  *out << c.scenario;
}

class WindowProxyTest : public WindowProcessTest,
                        public ::testing::WithParamInterface<ProxyCase> {};

TEST_P(WindowProxyTest, AnAttachedAutomationObjectMakesCloseRequestsHide) {
  fixtures::write_bytes(path("notes.txt"), {'x'});
  const test_support::RunResult result = run(GetParam().scenario, {"notes.txt"});
  std::string out = result.out;
  const std::string held = "held-ms " + std::to_string(number_after(out, "held-ms")) + "\n";
  out.replace(out.find(held), held.size(), "");
  EXPECT_EQ(out, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Requests, WindowProxyTest,
    ::testing::Values(
        // Hidden, not ended: a later completion leaves it hidden; only done() ends it.
        ProxyCase{"proxy-ok",
                  "active 1\nvisible 0\nvisible 0\nresult 7\nwindow known 0\nreleased\n"},
        ProxyCase{"proxy-close-box",
                  "active 1\nvisible 0\nvisible 0\nresult 7\nwindow known 0\nreleased\n"},
        // Cancel still stops the conversion before hiding.
        ProxyCase{"proxy-cancel", "active 0\nvisible 0\nresult 7\nwindow known 0\nreleased\n"}),
    [](const auto& info) {
      const std::string name = info.param.scenario;
      return name == "proxy-ok"          ? std::string("Ok")
             : name == "proxy-close-box" ? std::string("CloseBox")
                                         : std::string("Cancel");
    });

TEST_F(WindowProcessTest, TheAboutBoxOpensWhileTheConversionGoesOn) {
  write_opus(path("long.opus"), 1, 60 * kSecond);
  const test_support::RunResult result = run("about", {"long.opus"});
  EXPECT_EQ(result.out,
            "progress while open 1\n"
            "about closed\n"
            "complete\n"
            "result 1\n");
  EXPECT_TRUE(is_full_wav(path("long.wav"), 1, 60 * kSecond));
}

}  // namespace

namespace {

// Cycles of: a 60-second file dropped, then the program ended at a random point of the file (or
// before its run, or after it) by OK or by SIGTERM. Whatever WAV file is left is whole: its header
// is valid and its sizes are the file's. VELTRANE_END_CYCLES changes the number of cycles.
TEST_F(WindowProcessTest, EndingAtARandomMomentLeavesOnlyWholeWavFiles) {
  constexpr std::int64_t kFrames = 60 * kSecond;
  write_opus(path("talk.opus"), 1, kFrames);
  const char* cycles_variable = std::getenv("VELTRANE_END_CYCLES");
  const int cycles = cycles_variable != nullptr ? std::atoi(cycles_variable) : 20;
  const unsigned seed = std::random_device()();
  std::mt19937 random(seed);
  RecordProperty("seed", static_cast<int>(seed));
  int cut = 0;
  int whole = 0;
  int none = 0;
  for (int cycle = 0; cycle < cycles; ++cycle) {
    std::filesystem::remove(path("talk.wav"));
    // Mostly mid-file; now and then at once, or after the end.
    const std::int64_t permille = cycle % 10 == 0 ? 0 : cycle % 10 == 5 ? 1000 : random() % 1000;
    const bool by_signal = cycle % 2 == 1;
    SCOPED_TRACE("cycle " + std::to_string(cycle) + (by_signal ? " SIGTERM" : " OK") + " at " +
                 std::to_string(permille) + "/1000, seed " + std::to_string(seed));
    test_support::SpawnedProgram program(
        WINDOW_SCENARIOS_PATH,
        {by_signal ? "end-signal" : "end-ok", std::to_string(permille), path("talk.opus")});
    if (by_signal) {
      ASSERT_EQ(program.read_line(), "now");
      kill(program.pid(), SIGTERM);
    }
    EXPECT_EQ(program.read_all(), "stopped 1\n");
    const test_support::Ending ending = program.wait();
    EXPECT_EQ(ending.signal, by_signal ? SIGTERM : 0);
    EXPECT_EQ(ending.status, by_signal ? -1 : 0);

    if (!std::filesystem::exists(path("talk.wav"))) {
      ++none;
      continue;
    }
    const test_support::WavInfo wav =
        test_support::parse_wav(test_support::read_bytes(path("talk.wav")));
    ASSERT_TRUE(wav.valid);
    ASSERT_TRUE(wav.sizes_match_file());
    if (static_cast<std::int64_t>(wav.frames_in_file()) == kFrames / 3)
      ++whole;
    else
      ++cut;
  }
  std::printf("%d cycles: %d cut short, %d whole, %d without a file\n", cycles, cut, whole, none);
  // The moments chosen did land inside runs: the check above saw files being written.
  if (cycles >= 10) {
    EXPECT_GT(cut, 0);
  }
}

}  // namespace
