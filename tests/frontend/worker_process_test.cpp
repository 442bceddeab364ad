// Cancel and the end of the program, each in a process of its own (see worker_scenarios.cpp).
#include <gtest/gtest.h>

#include <csignal>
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

class WorkerProcessTest : public ::testing::Test {
 protected:
  test_support::RunResult run(const std::string& scenario, const std::vector<std::string>& names) {
    std::vector<std::string> arguments = {scenario};
    for (const std::string& name : names) arguments.push_back(folder_.file(name));
    test_support::RunResult result = test_support::run_program(WORKER_SCENARIOS_PATH, arguments);
    EXPECT_EQ(result.signal, 0) << result.err;
    EXPECT_EQ(result.status, 0) << result.err;
    return result;
  }
  std::string path(const std::string& name) const { return folder_.file(name); }

  test_support::TempDir folder_;
};

TEST_F(WorkerProcessTest, CancelDuringTheThirdOfFiveEndsItEarlyAndConvertsNoMore) {
  write_opus(path("1.opus"), 2, kSecond);
  write_opus(path("2.opus"), 1, kSecond);
  // Long enough that the decoder is still inside it when the flag is cleared.
  write_opus(path("3.opus"), 1, 180 * kSecond);
  write_opus(path("4.opus"), 2, kSecond);
  write_opus(path("5.opus"), 1, kSecond);

  const test_support::RunResult result =
      run("cancel-during-third", {"1.opus", "2.opus", "3.opus", "4.opus", "5.opus"});

  EXPECT_EQ(result.out,
            "cancel\n"
            "status 1.opus\ncancel\n"
            "status 2.opus\ncancel\n"
            "status 3.opus\ncancel\n"
            "queued " +
                path("4.opus") +
                "\n"
                "queued " +
                path("5.opus") +
                "\n"
                "returned 0\n");
  EXPECT_TRUE(is_full_wav(path("1.wav"), 2, kSecond));
  EXPECT_TRUE(is_full_wav(path("2.wav"), 1, kSecond));

  const test_support::WavInfo third =
      test_support::parse_wav(test_support::read_bytes(path("3.wav")));
  ASSERT_TRUE(third.valid);
  EXPECT_EQ(third.rate, 16000u);
  EXPECT_EQ(third.channels, 1);
  EXPECT_TRUE(third.sizes_match_file());
  EXPECT_GT(third.frames_in_file(), 0u);
  EXPECT_LT(third.frames_in_file(), 180u * 16000u / 2);

  EXPECT_EQ(files_under(folder_.path()),
            (std::set<std::string>{"1.opus", "1.wav", "2.opus", "2.wav", "3.opus", "3.wav",
                                   "4.opus", "5.opus"}));
}

TEST_F(WorkerProcessTest, CancelWhileIdleConvertsNothingMore) {
  write_opus(path("before.opus"), 1, kSecond);
  write_opus(path("after1.opus"), 1, kSecond);
  write_opus(path("after2.opus"), 2, kSecond);

  const test_support::RunResult result =
      run("cancel-while-idle", {"before.opus", "after1.opus", "after2.opus"});

  EXPECT_EQ(result.out,
            "cancel\n"
            "status before.opus\ncancel\n"
            "queued " +
                path("after1.opus") +
                "\n"
                "queued " +
                path("after2.opus") +
                "\n"
                "returned 0\n");
  EXPECT_TRUE(is_full_wav(path("before.wav"), 1, kSecond));
  EXPECT_EQ(files_under(folder_.path()),
            (std::set<std::string>{"before.opus", "before.wav", "after1.opus", "after2.opus"}));
}

TEST_F(WorkerProcessTest, AWorkerStartedAfterCancelOnlyShowsCancel) {
  write_opus(path("a.opus"), 1, kSecond);
  const test_support::RunResult result = run("cancelled-at-start", {"a.opus"});
  EXPECT_EQ(result.out, "cancel\nqueued " + path("a.opus") + "\nreturned 0\n");
  EXPECT_EQ(files_under(folder_.path()), std::set<std::string>{"a.opus"});
}

TEST_F(WorkerProcessTest, AWorkerWithNoEventToWaitOnEnds) {
  write_opus(path("a.opus"), 1, kSecond);
  const test_support::RunResult result = run("no-event", {"a.opus"});
  EXPECT_EQ(result.out, "cancel\nqueued " + path("a.opus") + "\nreturned 1\n");
  EXPECT_EQ(files_under(folder_.path()), std::set<std::string>{"a.opus"});
}

TEST_F(WorkerProcessTest, APathTooLongForTheWorkerIsNeverCutIntoAnother) {
  write_opus(path("a.opus"), 1, kSecond);
  // Queued: ".../././a.opusx", one byte over; cut to fit it would be ".../././a.opus".
  const test_support::RunResult result =
      test_support::run_program(WORKER_SCENARIOS_PATH, {"path-too-long", path("a.opus")});
  // The bounded copy treats it as a bad argument: the process ends as an abort does.
  EXPECT_EQ(result.signal, SIGABRT) << result.status << result.err;
  EXPECT_EQ(files_under(folder_.path()), std::set<std::string>{"a.opus"});
}

TEST_F(WorkerProcessTest, TheProgramEndsCleanlyWhileTheWorkerIsMidFile) {
  write_opus(path("long.opus"), 2, 120 * kSecond);
  // The end races with the worker's writing; a few rounds give a bad end several chances.
  for (int round = 0; round < 4; ++round) {
    const test_support::RunResult result = run("exit-mid-file", {"long.opus"});
    EXPECT_EQ(result.out, "mid-file\n");
  }
}

}  // namespace
