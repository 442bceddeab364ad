// Cancel and the end of the program, each in a process of its own (see worker_scenarios.cpp).
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <set>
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
  // Long enough that the decoder is still inside it when the flag is cleared. The first progress
  // a run reports is its own (up to 50 ms of decoding in), and a stop takes as long again to
  // reach the decoding process: on a fast machine that is well over a minute of this audio.
  constexpr std::int64_t kThirdSeconds = 900;
  write_opus(path("3.opus"), 1, kThirdSeconds * kSecond);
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
  EXPECT_LT(third.frames_in_file(), kThirdSeconds * 16000u / 2);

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

// A folder of voice notes as a user has them: nested folders, one damaged note, a text file and
// a symbolic link that leads back up the tree.
TEST_F(WorkerProcessTest, AFolderOfNotesIsOneBatchWhoseLastWordNamesTheFileThatFailed) {
  std::vector<std::string> expected_order;  // the walk's order: names, depth first
  const std::string damaged = "notes/2026-07/3/c.opus";
  for (int month = 1; month <= 12; ++month) {
    const std::string folder =
        "notes/2026-" + std::string(month < 10 ? "0" : "") + std::to_string(month) + "/";
    // "3" sorts between "2.opus" and "4.opus": its files come there.
    std::vector<std::string> names = {"1.opus", "2.opus"};
    for (const char* inner : {"a", "b", "c", "d", "e", "f"})
      names.push_back(std::string("3/") + inner + ".opus");
    names.insert(names.end(), {"4.opus", "5.opus"});
    std::filesystem::create_directories(path(folder + "3"));
    for (const std::string& name : names) {
      const std::string relative = folder + name;
      if (relative == damaged) {
        fixtures::write_bytes(path(relative), std::vector<unsigned char>(2000, 'x'));
      } else {
        write_opus(path(relative), 1, kSecond / 4);
      }
      expected_order.push_back(relative);
    }
  }
  fixtures::write_bytes(path("notes/2026-02/readme.txt"), std::vector<unsigned char>(10, 'x'));
  std::filesystem::create_directory_symlink("../..", path("notes/2026-04/3/loop"));
  ASSERT_EQ(expected_order.size(), 120u);

  const test_support::RunResult result = run("batch", {"notes"});

  std::string expected_out;
  for (size_t i = 0; i < expected_order.size(); ++i) {
    const std::string& relative = expected_order[i];
    expected_out += "status " + relative.substr(relative.rfind('/') + 1) + " (" +
                    std::to_string(i + 1) + " of 120)\ncancel\n";
  }
  const std::string last = "last 1 of 120 files could not be converted.\n";
  const std::string first_details = "details " + path(damaged) + "\n";
  // The worker's first request (Cancel) comes before the batch's; the batch report before both.
  EXPECT_EQ(result.out.find(last), 0u) << result.out;
  EXPECT_NE(result.out.find(first_details), std::string::npos) << result.out;
  // The engine's own words for it, indented under its name.
  EXPECT_NE(result.out.find("details     Failed to open '" + path(damaged) + "'."),
            std::string::npos)
      << result.out;
  EXPECT_NE(result.out.find("cancel\n" + expected_out + "returned -1\n"), std::string::npos)
      << result.out;

  std::set<std::string> expected_files;
  for (const std::string& relative : expected_order) {
    expected_files.insert(relative);
    if (relative == damaged) continue;
    const std::string wav = relative.substr(0, relative.size() - 4) + "wav";
    expected_files.insert(wav);
    EXPECT_TRUE(is_full_wav(path(wav), 1, kSecond / 4)) << wav;
  }
  expected_files.insert("notes/2026-02/readme.txt");
  std::set<std::string> found;
  for (auto it = std::filesystem::recursive_directory_iterator(path("notes"));
       it != std::filesystem::recursive_directory_iterator(); ++it) {
    if (it->is_symlink()) continue;
    if (it->is_regular_file())
      found.insert("notes/" + it->path().lexically_relative(path("notes")).string());
  }
  EXPECT_EQ(found, expected_files);

  // Quiet in the log: the failure is there, a progress or completion line is not.
  EXPECT_NE(result.err.find("Failed to open '" + path(damaged) + "'."), std::string::npos)
      << result.err;
  EXPECT_EQ(result.err.find('\r'), std::string::npos) << result.err;
  EXPECT_EQ(result.err.find("Decoding complete"), std::string::npos) << result.err;
}

// Every file converted: the last word is the familiar one and there are no details.
TEST_F(WorkerProcessTest, ABatchWithoutFailuresEndsInConversionComplete) {
  write_opus(path("a.opus"), 1, kSecond / 4);
  write_opus(path("b.opus"), 2, kSecond / 4);
  const test_support::RunResult result = run("batch", {"a.opus", "b.opus", "a.opus"});
  EXPECT_EQ(result.out,
            "last Conversion Complete.\ncancel\nstatus a.opus (1 of 3)\ncancel\n"
            "status b.opus (2 of 3)\ncancel\nstatus a.opus (3 of 3)\ncancel\nreturned -1\n");
  EXPECT_TRUE(is_full_wav(path("a.wav"), 1, kSecond / 4));
  EXPECT_TRUE(is_full_wav(path("b.wav"), 2, kSecond / 4));
  EXPECT_EQ(result.err, "");
}

// A file with a page missing converts (the gap left out), but the batch is not called complete:
// the last word counts it and the details name it, with its warning; the clean file is not named.
TEST_F(WorkerProcessTest, AFileConvertedDespiteDamageIsNamedInTheLastWordAndTheDetails) {
  write_opus(path("clean.opus"), 1, kSecond / 4);
  fixtures::LinkSpec damaged;
  damaged.channels = 1;
  damaged.frames = kSecond;
  damaged.complexity = 0;
  damaged.damage = fixtures::Damage::missing_page;
  fixtures::write_opus_file(path("holes.opus"), damaged);

  const test_support::RunResult result = run("batch", {"clean.opus", "holes.opus"});

  EXPECT_EQ(result.out.find("last Converted, but 1 of 2 files had damage.\n"
                            "details " +
                            path("holes.opus") +
                            "\n"
                            "details     Converted with damage: what was missing is left out.\n"
                            "details     Warning: Hole in data.\n"
                            "cancel\n"),
            0u)
      << result.out;
  EXPECT_EQ(result.out.find(path("clean.opus")), std::string::npos) << result.out;
  EXPECT_TRUE(is_full_wav(path("clean.wav"), 1, kSecond / 4));
  const test_support::WavInfo wav =
      test_support::parse_wav(test_support::read_bytes(path("holes.wav")));
  EXPECT_TRUE(wav.valid && wav.sizes_match_file());
  EXPECT_EQ(result.err, "Warning: Hole in data.\n");
}

}  // namespace
