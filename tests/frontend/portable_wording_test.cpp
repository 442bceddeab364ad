// The texts the portable code hands the windows: ids with their arguments, never sentences. Each
// row shows which id a result gives and what goes with it; the windows' own tests word them.
#include "portable_wording.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <system_error>

#include "command_line_info.h"
#include "conversion_batch.h"
#include "english_words.h"
#include "failure_reason.h"
#include "word_shape.h"

namespace {

BatchResult failed_of(size_t failed, size_t started) {
  BatchResult result;
  result.started = started;
  for (size_t i = 0; i < failed; ++i) result.failures.push_back({"/r/x.opus", std::nullopt, ""});
  return result;
}

BatchResult damaged_of(BatchResult result, size_t damaged) {
  for (size_t i = 0; i < damaged; ++i) result.damaged.push_back({"/r/d.opus", ""});
  return result;
}

BatchResult passed_over(PassOverReason reason) {
  BatchResult result;
  result.passed_over.push_back({"/r/x", reason});
  return result;
}

struct CompletionRow {
  const char* name;
  BatchResult result;
  Words words;
};

// The row's name stands for it in test names, which then stay the same from build to build.
void PrintTo(const CompletionRow& row, std::ostream* out) {
  *out << row.name;
}

class CompletionWords : public ::testing::TestWithParam<CompletionRow> {};

TEST_P(CompletionWords, GiveTheIdAndTheCountsItsFormFollows) {
  EXPECT_EQ(completion_words(GetParam().result), GetParam().words);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, CompletionWords,
    ::testing::Values(
        CompletionRow{"Complete", failed_of(0, 2), {WordId::kConversionComplete, {}, {}}},
        CompletionRow{"NothingFound", BatchResult{}, {WordId::kNoOpusFiles, {}, {}}},
        CompletionRow{"OneFailed", failed_of(1, 1), {WordId::kFileFailed, {}, {}}},
        // The count that picks the plural form comes first, the batch's size second.
        CompletionRow{"OneOfThreeFailed", failed_of(1, 3), {WordId::kFilesFailed, {1, 3, 0}, {}}},
        CompletionRow{"SomeFailed", failed_of(2, 12), {WordId::kFilesFailed, {2, 12, 0}, {}}},
        CompletionRow{"OneDamaged", damaged_of(failed_of(0, 1), 1), {WordId::kFileDamaged, {}, {}}},
        CompletionRow{
            "SomeDamaged", damaged_of(failed_of(0, 5), 2), {WordId::kFilesDamaged, {2, 5, 0}, {}}},
        CompletionRow{"FailedAndDamaged",
                      damaged_of(failed_of(2, 8), 1),
                      {WordId::kFilesFailedAndDamaged, {2, 8, 1}, {}}},
        CompletionRow{"NotFound",
                      passed_over(PassOverReason::kNotFound),
                      {WordId::kFileNotConvertedNotFound, {}, {}}},
        CompletionRow{"LinkToNothing",
                      passed_over(PassOverReason::kLinkToNothing),
                      {WordId::kFileNotConvertedLinkToNothing, {}, {}}},
        CompletionRow{"NotRegular",
                      passed_over(PassOverReason::kNotRegularFile),
                      {WordId::kFileNotConvertedNotRegular, {}, {}}},
        CompletionRow{"NotOpus",
                      passed_over(PassOverReason::kNotOpusRecording),
                      {WordId::kFileNotConvertedNotOpus, {}, {}}},
        CompletionRow{"OpusNamedOtherwise",
                      passed_over(PassOverReason::kOpusWithoutOpusName),
                      {WordId::kFileNotConvertedOpusWithoutOpusName, {}, {}}},
        CompletionRow{"NameTooLong",
                      passed_over(PassOverReason::kNameTooLong),
                      {WordId::kFileNotConvertedNameTooLong, {}, {}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BatchPlaceWords, NamesThePlaceAndTheBatchOnlyInALargerBatch) {
  EXPECT_EQ(batch_place_words({3, 120}), (Words{WordId::kPlaceInBatch, {3, 120, 0}, {}}));
  EXPECT_EQ(batch_place_words({1, 1}), std::nullopt);
  EXPECT_EQ(batch_place_words({4, 0}), std::nullopt);
}

// A made-up language that marks each text of ours: only our own lines are worded, the paths and
// the engine's messages stay as they are, also when they look like one of ours.
TEST(DetailsText, WordsOnlyOurOwnLines) {
  BatchResult result;
  result.started = 2;
  result.failures.push_back({"/r/(the converter gave no message)", std::nullopt, ""});
  result.failures.push_back(
      {"/r/b.opus", std::nullopt, "Failed to open '/r/b.opus'.\nNot an Ogg Opus stream.\n"});
  result.passed_over.push_back({"/r/c.txt", PassOverReason::kNotOpusRecording});
  // The only texts this language knows; each marked so the test sees which it was.
  const auto marked = [](const Words& words) {
    switch (words.id) {
      case WordId::kNoConverterMessage: return std::string("[no message]");
      case WordId::kPassedOverNotOpus: return std::string("[not Opus]");
      default: return std::string("[?]");
    }
  };
  EXPECT_EQ(details_text(batch_details(result), marked),
            "/r/(the converter gave no message)\n"
            "    [no message]\n"
            "\n"
            "/r/b.opus\n"
            "    Failed to open '/r/b.opus'.\n"
            "    Not an Ogg Opus stream.\n"
            "\n"
            "/r/c.txt\n"
            "    [not Opus]\n");
}

// Every reason the worker can give has a text of its own: for each reason, with the system
// errors that have one and one that has none (named in the system's own words).
TEST(FailureReasonWords, EveryReasonHasATextAndOnlyTheSystemsWordsAsArgument) {
  const RunFailure reasons[] = {RunFailure::kInputUnreadable,     RunFailure::kNotOggOpus,
                                RunFailure::kDamagedHeader,       RunFailure::kUnsupportedVersion,
                                RunFailure::kUnsupportedFeature,  RunFailure::kDamagedAudio,
                                RunFailure::kChannelCountChanged, RunFailure::kOutputIsInput,
                                RunFailure::kOutputUnwritable,    RunFailure::kOutOfMemory,
                                RunFailure::kOutputIsLink,        RunFailure::kOutputNotRegular,
                                RunFailure::kOutputInUse,         RunFailure::kDecoderStopped};
  const int system_errors[] = {0, ENOENT, EACCES, EPERM, EISDIR, ENOSPC, EFBIG, EROFS, ENODEV};
  std::set<WordId> seen;
  for (RunFailure reason : reasons) {
    for (int system_error : system_errors) {
      const std::optional<Words> words = failure_reason_words(reason, system_error);
      ASSERT_TRUE(words.has_value()) << static_cast<int>(reason) << " " << system_error;
      const bool names_system =
          words->id == WordId::kInputUnreadableWhy || words->id == WordId::kOutputUnwritableWhy;
      EXPECT_EQ(!words->argument.empty(), names_system) << static_cast<int>(words->id);
      seen.insert(words->id);
    }
  }
  // Each reason without a system error of its own reads apart from every other.
  EXPECT_GE(seen.size(), std::size(reasons) + 10);
  EXPECT_EQ(failure_reason_words(RunFailure::kOther, 0), std::nullopt);
  EXPECT_EQ(failure_reason_words(RunFailure::kOutputUnwritable, ENODEV)->argument,
            std::generic_category().message(ENODEV));
}

TEST(CommandLineProblems, NameTheArgumentAsGiven) {
  CCommandLineInfo info;
  info.m_unknownSwitches = {"-bogus"};
  info.m_missingFiles = {"gone %1.opus"};
  EXPECT_EQ(command_line_problems(info),
            (std::vector<Words>{{WordId::kNeitherSwitchNorPath, {}, "-bogus"},
                                {WordId::kArgumentNotFound, {}, "gone %1.opus"}}));
}

TEST(FillPattern, LeavesPlaceholdersWithoutArgumentAndPercentSignsAlone) {
  EXPECT_EQ(fill_pattern("%1 % %2 %3", {"a", "b"}), "a % b %3");
}

// A name holding a placeholder is put in as it is, never filled again.
TEST(FillPattern, FillsInOnePass) {
  EXPECT_EQ(fill_pattern("\"%1\" was not found (%2).", {"a %2.opus", "x"}),
            "\"a %2.opus\" was not found (x).");
}

}  // namespace

namespace {

// Every id's shape is one a window can word: the counted number and the clause's number are among
// those shown, and they differ.
TEST(WordShapes, EveryIdsShapeIsOneAWindowCanWord) {
  size_t counted = 0;
  for (size_t index = 0; index < kWordIdCount; ++index) {
    const WordShape shape = word_shape(static_cast<WordId>(index));
    EXPECT_LE(shape.numbers, 3u) << "id " << index;
    if (shape.counted) {
      ++counted;
      EXPECT_LT(*shape.counted, shape.numbers) << "id " << index;
    }
    if (shape.clause) {
      EXPECT_LT(*shape.clause, shape.numbers) << "id " << index;
      EXPECT_NE(shape.clause, shape.counted) << "id " << index;
    }
  }
  // The counted texts: failed, damaged, failed and damaged, lines left out.
  EXPECT_EQ(counted, 4u);
  EXPECT_EQ(word_shape(WordId::kFilesFailedAndDamaged).clause, 2u);
  EXPECT_TRUE(word_shape(WordId::kArgumentNotFound).argument);
  EXPECT_EQ(word_shape(WordId::kConversionComplete).numbers, 0u);
}

}  // namespace
