// The real window with its real worker, each case in a process of its own (window_scenarios.cpp):
// batches of drops converted in order, OK against Cancel, Esc and the close box, an attached
// automation object, and the About box during a conversion.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "conversion_files.h"
#include "process_runner.h"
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
        // Hidden, not ended: a later completion shows the window again; only done() ends it.
        ProxyCase{"proxy-ok", "active 1\nvisible 0\nvisible 1\nresult 7\nproxy link cleared\n"},
        ProxyCase{"proxy-close-box",
                  "active 1\nvisible 0\nvisible 1\nresult 7\nproxy link cleared\n"},
        // Cancel still stops the conversion before hiding.
        ProxyCase{"proxy-cancel", "active 0\nvisible 0\nresult 7\nproxy link cleared\n"}),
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
