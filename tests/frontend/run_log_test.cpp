// What the worker keeps of one run's messages for the Details: all of a short run's text, the
// first and the last part of a long one (its final error always), and why the run failed.
#include "run_log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <ostream>
#include <string>

#include "english_words.h"

namespace {

size_t lines_in(const std::string& text) {
  return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

TEST(RunLog, KeepsAShortRunWholeAndInPiecesAsSaid) {
  RunLog log;
  log.message("Decoding to 16000 Hz (1 ");
  log.message("channel)\n");
  log.message("Failed to open 'a.opus'.\n");
  EXPECT_EQ(log.messages(), "Decoding to 16000 Hz (1 channel)\nFailed to open 'a.opus'.\n");
  EXPECT_EQ(log.failure_reason(), std::nullopt);
  EXPECT_FALSE(log.damaged());
}

// 10,000 warnings and then the error: the error is the last line kept, the first warnings lead,
// and the line between says exactly how many were left out.
TEST(RunLog, KeepsTheStartAndTheEndOfALongRunWithItsFinalError) {
  RunLog log;
  constexpr size_t kWarnings = 10000;
  for (size_t i = 0; i < kWarnings; ++i) {
    log.message("Warning: Hole in data.\n");
    log.damage_passed_over();
  }
  log.failed(RunFailure::kDamagedAudio, 0);
  log.message("Decoding error.\n");

  const KeptMessages kept = log.messages();
  EXPECT_LT(kept.head.size() + kept.tail.size(), 40u * 1024u);
  EXPECT_TRUE(kept.head.starts_with("Warning: Hole in data.\nWarning: Hole in data.\n"));
  EXPECT_TRUE(kept.head.ends_with("\n"));
  EXPECT_TRUE(kept.tail.starts_with("Warning: Hole in data.\n")) << kept.tail.substr(0, 200);
  EXPECT_TRUE(kept.tail.ends_with("Warning: Hole in data.\nDecoding error.\n"));
  // Every line is accounted for: those kept and those left out.
  EXPECT_EQ(lines_in(kept.head) + kept.left_out + lines_in(kept.tail), kWarnings + 1);
  EXPECT_GT(kept.left_out, 0u);
  EXPECT_TRUE(log.damaged());
  EXPECT_EQ(log.failure_reason(), (Words{WordId::kDamagedAudio, {}, {}}));
}

// A run whose messages only just outgrow the first part keeps them all, with no marker.
TEST(RunLog, KeepsEverythingThatFitsBothParts) {
  RunLog log;
  std::string said;
  for (int i = 0; i < 1000; ++i) said += "Warning: line " + std::to_string(i) + "\n";
  log.message(said);
  EXPECT_EQ(log.messages(), said);
}

// One line longer than both parts: what is kept still ends with the run's final error.
TEST(RunLog, ALineLongerThanWhatIsKeptStillLeavesTheErrorLast) {
  RunLog log;
  log.message(std::string(100 * 1024, 'x'));
  log.message("\nError writing to the output file.\n");
  const KeptMessages kept = log.messages();
  EXPECT_EQ(kept.tail, "Error writing to the output file.\n");
  EXPECT_LT(kept.head.size() + kept.tail.size(), 40u * 1024u);
}

struct ReasonRow {
  const char* name;
  RunFailure reason;
  int system_error;
  const char* words;
};

// ctest names the rows by name, not by their bytes.
void PrintTo(const ReasonRow& row, std::ostream* out) {
  *out << row.name;
}

class RunLogReason : public ::testing::TestWithParam<ReasonRow> {};

TEST_P(RunLogReason, InWordsAUserCanActOn) {
  RunLog log;
  log.failed(GetParam().reason, GetParam().system_error);
  const std::optional<Words> reason = log.failure_reason();
  EXPECT_EQ(reason ? test_words::english(*reason) : std::string(), GetParam().words);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, RunLogReason,
    ::testing::Values(
        ReasonRow{"NoSuchFile", RunFailure::kInputUnreadable, ENOENT,
                  "No such file: it was moved or deleted."},
        ReasonRow{"InputPermission", RunFailure::kInputUnreadable, EACCES,
                  "Permission denied: the file may not be read."},
        ReasonRow{"InputIsAFolder", RunFailure::kInputUnreadable, EISDIR,
                  "It is a folder, not a file."},
        ReasonRow{"NotOggOpus", RunFailure::kNotOggOpus, 0, "Not an Ogg Opus stream."},
        ReasonRow{"DamagedHeader", RunFailure::kDamagedHeader, 0,
                  "Damaged header: the start of the file is broken."},
        ReasonRow{"DiskFull", RunFailure::kOutputUnwritable, ENOSPC,
                  "Disk full: the WAV file could not be written."},
        ReasonRow{"OutputPermission", RunFailure::kOutputUnwritable, EACCES,
                  "Permission denied: the WAV file may not be written in this folder."},
        ReasonRow{"OutputIsInput", RunFailure::kOutputIsInput, 0,
                  "The WAV file would overwrite the recording itself."},
        ReasonRow{"OutputIsALink", RunFailure::kOutputIsLink, 0,
                  "The WAV file's name is a symbolic link: nothing was written through it."},
        ReasonRow{"DecoderStopped", RunFailure::kDecoderStopped, 0,
                  "The decoder stopped on this file: it may be damaged or crafted; nothing else "
                  "was affected."},
        ReasonRow{"OnlyTheMessagesSay", RunFailure::kOther, 0, ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
