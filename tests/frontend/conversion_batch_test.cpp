// The batch's texts and counts, without a worker: the worker's and the window's parts are called
// as they call them.
#include "conversion_batch.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "english_words.h"

namespace {

using test_words::english;
using test_words::english_details;

// The place as an English window shows it after the name; empty when none is shown.
std::string place_of(BatchPosition position) {
  // An unset place becomes an empty string, so the tests can compare plain text and never
  // dereference an empty optional.
  const std::optional<Words> place = batch_place_words(position);
  return place ? english(*place) : std::string();
}

// One batch position, written as index then total, with the text expected for it. An empty text
// means no place is shown.
struct StatusRow {
  const char* name;
  BatchPosition position;
  const char* text;
};

// GoogleTest finds this overload by argument-dependent lookup when it prints a parameter. Without
// it the struct would be dumped as raw bytes, pointer values included.
void PrintTo(const StatusRow& row, std::ostream* out) {
  *out << row.name;
}

class BatchPlace : public ::testing::TestWithParam<StatusRow> {};

TEST_P(BatchPlace, ShowsThePlaceOnlyInALargerBatch) {
  EXPECT_EQ(place_of(GetParam().position), GetParam().text);
}

// A total of 1 or 0 gives no text, whatever the index: {1, 1} is a file on its own, and {4, 0} has
// an index but no total. The last file of a batch still shows its place, as {2, 2} does. The row
// names become part of the test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Rows, BatchPlace,
                         ::testing::Values(StatusRow{"Alone", {1, 1}, ""},
                                           StatusRow{"Third", {3, 120}, "(3 of 120)"},
                                           StatusRow{"Last", {2, 2}, "(2 of 2)"},
                                           StatusRow{"PlaceUnknown", {4, 0}, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ConversionBatch, ThePlaceFollowsTheBatchAsTheWalkFindsMore) {
  ConversionBatch batch;
  // Index 0 means that no file has started; the first started file gets index 1.
  EXPECT_EQ(batch.last_started().index, 0u);
  batch.file_queued();
  EXPECT_EQ(place_of(batch.file_started()), "");
  // 119 more files join the one already queued, making 120. The started file keeps index 1, and
  // position_of pairs that index with the present total, so a file that showed no place at its
  // start now shows one.
  for (int i = 0; i < 119; ++i) batch.file_queued();
  EXPECT_EQ(place_of(batch.position_of(batch.last_started().index)), "(1 of 120)");
  // The result is dropped here; only the reset matters, which takes the last started index back to
  // 0.
  batch.finish();
  EXPECT_EQ(batch.last_started().index, 0u);
}

TEST(ConversionBatch, CountsPlacesAndFailuresUntilFinishedThenStartsAfresh) {
  ConversionBatch batch;
  for (int i = 0; i < 3; ++i) batch.file_queued();
  EXPECT_EQ(batch.file_started().index, 1u);
  // Arguments are the path, an optional reason, the converter's messages and whether an older WAV
  // file was kept. No outcome is reported for the second file below, and it therefore counts as
  // converted.
  batch.file_failed("/r/a.opus", Words{WordId::kNotOggOpus, {}, {}},
                    "Failed to open '/r/a.opus'.\n", false);
  const BatchPosition second = batch.file_started();
  EXPECT_EQ(second.index, 2u);
  EXPECT_EQ(second.total, 3u);
  batch.file_queued();  // dropped while the batch runs: it joins it
  // The call inside the check also starts the third file, which the counts further down rely on.
  // The total is now 4, from three files queued at first and one added.
  EXPECT_EQ(batch.file_started().total, 4u);
  batch.file_failed("/r/c.opus", std::nullopt, "Warning: Hole in data.\nDecoding error.\n", false);

  // Four files were queued but three started, and the last word counts against those started: 2
  // failures of 3.
  const BatchResult result = batch.finish();
  EXPECT_EQ(result.started, 3u);
  EXPECT_EQ(english(completion_words(result)), "2 of 3 files could not be converted.");
  // Each failure is its path, then the reason if there is one, then every message line, indented
  // by four spaces. A blank line separates two files. The second failure has no reason, so its
  // messages follow the path directly.
  EXPECT_EQ(english_details(result),
            "/r/a.opus\n    Not an Ogg Opus stream.\n    Failed to open '/r/a.opus'.\n\n"
            "/r/c.opus\n    Warning: Hole in data.\n    Decoding error.\n");

  // The first finish handed over the results and cleared the batch, so a second one straight after
  // returns nothing.
  const BatchResult empty = batch.finish();
  EXPECT_EQ(empty.started, 0u);
  EXPECT_TRUE(empty.failures.empty());
  // A passed-over file is recorded without being queued or started.
  batch.file_passed_over("/r/x.txt", PassOverReason::kNotOpusRecording);
  EXPECT_EQ(batch.finish().passed_over.size(), 1u);
  batch.file_queued();
  EXPECT_EQ(batch.file_started().index, 1u);
}

// The last word and the details for a finished batch: files started, which failed, and which
// the user named that were passed over.
struct LastWordRow {
  const char* name;
  // Passed-over files are not included here; the last word adds them to this number for its total.
  size_t started;
  std::vector<FailedConversion> failures;
  std::vector<PassedOverFile> passed_over;
  const char* last_word;
  const char* details;
};

// Named in test names by its name, the same in every build.
void PrintTo(const LastWordRow& row, std::ostream* out) {
  *out << row.name;
}

// A fixture of its own is needed because TestWithParam is bound to a single parameter type.
class BatchLastWord : public ::testing::TestWithParam<LastWordRow> {};

TEST_P(BatchLastWord, CountsEveryFileNotConvertedAndSaysWhy) {
  const LastWordRow& row = GetParam();
  // The result is filled in directly, so these rows test the wording alone, apart from how a batch
  // collects its counts.
  BatchResult result;
  result.started = row.started;
  result.failures = row.failures;
  result.passed_over = row.passed_over;
  EXPECT_EQ(english(completion_words(result)), row.last_word);
  EXPECT_EQ(english_details(result), row.details);
}

// In the last row 3 files started and 2 were passed over, giving a total of 5; 1 failure and the 2
// passed over give 3 not converted. The details list failures before passed-over files. A single
// file gets a sentence without numbers, which names the reason when it was passed over.
INSTANTIATE_TEST_SUITE_P(
    Rows, BatchLastWord,
    ::testing::Values(
        LastWordRow{"AllConverted", 5, {}, {}, "Conversion Complete.", ""},
        // A folder without a single Opus file: nothing was converted, so nothing is complete.
        LastWordRow{"NothingFound", 0, {}, {}, "No Opus files were found.", ""},
        LastWordRow{"TheOnlyFileFailed",
                    1,
                    {{"/r/x.opus", std::nullopt, ""}},
                    {},
                    "The file could not be converted.",
                    "/r/x.opus\n    (the converter gave no message)\n"},
        LastWordRow{"TheOnlyFileIsVorbis",
                    0,
                    {},
                    {{"/r/music.ogg", PassOverReason::kNotOpusRecording}},
                    "The file was not converted: not an Opus recording.",
                    "/r/music.ogg\n    Not an Opus recording.\n"},
        LastWordRow{"TheOnlyFileIsAPipe",
                    0,
                    {},
                    {{"/r/x.opus", PassOverReason::kNotRegularFile}},
                    "The file was not converted: not a regular file.",
                    "/r/x.opus\n    Not a regular file.\n"},
        LastWordRow{"PassedOverAndFailedCountWithTheConverted",
                    3,
                    {{"/r/b.opus", std::nullopt, "Failed to open '/r/b.opus'.\n"}},
                    {{"/r/gone.opus", PassOverReason::kNotFound},
                     {"/r/dead.opus", PassOverReason::kLinkToNothing}},
                    "3 of 5 files could not be converted.",
                    "/r/b.opus\n    Failed to open '/r/b.opus'.\n\n"
                    "/r/gone.opus\n    Not found.\n\n"
                    "/r/dead.opus\n    A link to a missing file.\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// A file converted despite damage is converted, but the last word does not call the batch
// complete, and the Details say what became of each file.
struct DamageRow {
  const char* name;
  size_t started;
  size_t failed;
  // Damaged files count among the started and not among the failed.
  size_t damaged;
  const char* text;
};

// ctest names the rows by name, not by their bytes.
void PrintTo(const DamageRow& row, std::ostream* out) {
  *out << row.name;
}

class LastWordWithDamage : public ::testing::TestWithParam<DamageRow> {};

TEST_P(LastWordWithDamage, SaysWhatFailedAndWhatHadDamage) {
  const DamageRow& row = GetParam();
  BatchResult result;
  result.started = row.started;
  // The same path is repeated on purpose: only the number of entries matters to the last word.
  for (size_t i = 0; i < row.failed; ++i)
    result.failures.push_back({"/r/f.opus", std::nullopt, "x\n"});
  for (size_t i = 0; i < row.damaged; ++i) result.damaged.push_back({"/r/d.opus", "x\n"});
  EXPECT_EQ(english(completion_words(result)), row.text);
  // Either kind of entry is enough for details to exist; a batch with neither has none.
  EXPECT_EQ(batch_has_details(result), row.failed + row.damaged > 0);
}

// With 8 started, 2 failed and 1 damaged, both counts appear, and the total is named once. Damage
// without a failure still begins with "Converted".
INSTANTIATE_TEST_SUITE_P(
    Rows, LastWordWithDamage,
    ::testing::Values(
        DamageRow{"Clean", 3, 0, 0, "Conversion Complete."},
        DamageRow{"TheOnlyFileDamaged", 1, 0, 1, "Converted, but the file had damage."},
        DamageRow{"OneOfThreeDamaged", 3, 0, 1, "Converted, but 1 of 3 files had damage."},
        DamageRow{"FailedAndDamaged", 8, 2, 1,
                  "2 of 8 files could not be converted, and 1 had damage."},
        DamageRow{"FailedOnly", 8, 2, 0, "2 of 8 files could not be converted."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ConversionBatch, DetailsListTheFailuresThenTheFilesConvertedWithDamage) {
  ConversionBatch batch;
  // The damaged file is recorded first yet expected last, which shows that the details are grouped
  // by outcome and not by the order of the calls.
  batch.file_damaged("/r/holes.opus", "Warning: Hole in data.\n");
  batch.file_failed("/r/gone.opus", Words{WordId::kNoSuchFile, {}, {}},
                    "Failed to open '/r/gone.opus'.\n", false);
  const BatchResult result = batch.finish();
  EXPECT_EQ(english_details(result),
            "/r/gone.opus\n"
            "    No such file: it was moved or deleted.\n"
            "    Failed to open '/r/gone.opus'.\n\n"
            "/r/holes.opus\n"
            "    Converted with damage: what was missing is left out.\n"
            "    Warning: Hole in data.\n");
}

// A failed run that left the WAV file already at the output's name as it was says so after its
// reason, also when the engine gave none.
TEST(ConversionBatch, DetailsSayWhenTheOlderFileWasKept) {
  ConversionBatch batch;
  batch.file_failed("/r/a.opus", Words{WordId::kDiskFull, {}, {}},
                    "Error writing to the output file.\n", true);
  // With neither reason nor messages, a placeholder line stands in for the reason, and the line
  // about the kept file follows it.
  batch.file_failed("/r/b.opus", std::nullopt, "", true);
  // The same reason as the first file but with the flag false, so the line about the kept file
  // must be absent.
  batch.file_failed("/r/c.opus", Words{WordId::kDiskFull, {}, {}}, "", false);
  const BatchResult result = batch.finish();
  // The order within an entry is reason, kept file, then converter messages.
  EXPECT_EQ(english_details(result),
            "/r/a.opus\n"
            "    Disk full: the WAV file could not be written.\n"
            "    The WAV file that was already there was kept as it was.\n"
            "    Error writing to the output file.\n\n"
            "/r/b.opus\n"
            "    (the converter gave no message)\n"
            "    The WAV file that was already there was kept as it was.\n\n"
            "/r/c.opus\n"
            "    Disk full: the WAV file could not be written.\n");
}

}  // namespace
