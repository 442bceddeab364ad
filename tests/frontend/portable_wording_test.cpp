// The windows' rewording of the portable code's English texts: through a made-up catalogue
// that marks each pattern it knows, so every row shows which pattern was matched and what was
// put in its places.
#include "portable_wording.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <ostream>
#include <string>

#include "conversion_batch.h"
#include "failure_reason.h"

namespace {

// A catalogue that knows every pattern: its "translation" wraps the pattern in brackets.
std::string bracketing(std::string_view pattern) {
  std::string marked(1, '[');
  marked.append(pattern);
  marked.push_back(']');
  return marked;
}

struct WordingRow {
  const char* name;
  std::string text;
  const char* reworded;
};

// The row's name stands for it in test names, which then stay the same from build to build.
void PrintTo(const WordingRow& row, std::ostream* out) {
  *out << row.name;
}

class RewordPortableText : public ::testing::TestWithParam<WordingRow> {};

TEST_P(RewordPortableText, MatchesTheKnownPatternOrLeavesTheTextAlone) {
  EXPECT_EQ(reword_portable_text(GetParam().text, bracketing), GetParam().reworded);
}

BatchResult failed_of(size_t failed, size_t started) {
  BatchResult result;
  result.started = started;
  for (size_t i = 0; i < failed; ++i) result.failures.push_back({"/r/x.opus", "", ""});
  return result;
}

BatchResult damaged_of(BatchResult result, size_t damaged) {
  for (size_t i = 0; i < damaged; ++i) result.damaged.push_back({"/r/d.opus", ""});
  return result;
}

// The texts come from the portable code itself, so a change of its wording shows here.
INSTANTIATE_TEST_SUITE_P(
    Rows, RewordPortableText,
    ::testing::Values(
        WordingRow{"Complete", completion_text(failed_of(0, 2)), "[Conversion Complete.]"},
        WordingRow{"NothingFound", completion_text(BatchResult{}), "[No Opus files were found.]"},
        WordingRow{"FailedAndDamaged", completion_text(damaged_of(failed_of(2, 8), 1)),
                   "[2 of 8 files could not be converted, and 1 had damage.]"},
        WordingRow{"PlaceAlone", batch_place_text({3, 120}), "[(3 of 120)]"},
        WordingRow{"OneFailed", completion_text(failed_of(1, 1)),
                   "[The file could not be converted.]"},
        WordingRow{"SomeFailed", completion_text(failed_of(2, 12)),
                   "[2 of 12 files could not be converted.]"},
        WordingRow{"Place", batch_status_text("talk.opus", {3, 120}), "[talk.opus (3 of 120)]"},
        WordingRow{"NameWithAPlaceOfItsOwn", batch_status_text("a (1 of 2).opus", {3, 5}),
                   "[a (1 of 2).opus (3 of 5)]"},
        // A name alone that looks like a place (its counts are words) is a name, not a place.
        WordingRow{"NameThatLooksLikeAPlace", batch_status_text("memo (one of two)", {1, 1}),
                   "memo (one of two)"},
        WordingRow{"NameAlone", batch_status_text("Grüße aus Köln.opus", {1, 1}),
                   "Grüße aus Köln.opus"},
        WordingRow{"Empty", "", ""},
        WordingRow{"UnknownText", "Something else.", "Something else."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RewordPortableText, PutsTheArgumentsWhereTheTranslationWantsThem) {
  const auto reversed = [](std::string_view) { return std::string("%2 -> %1"); };
  EXPECT_EQ(reword_portable_text("3 of 7 files could not be converted.", reversed), "7 -> 3");
}

TEST(RewordFailureDetails, RewordsOnlyOurOwnIndentedLines) {
  BatchResult result;
  result.started = 2;
  result.failures.push_back({"/r/(the converter gave no message)", "", ""});
  result.failures.push_back({"/r/b.opus", "", "Failed to open '/r/b.opus'.\n"});
  const std::string details = failure_details(result);
  EXPECT_EQ(reword_failure_details(details, bracketing),
            "/r/(the converter gave no message)\n"
            "    [(the converter gave no message)]\n"
            "\n"
            "/r/b.opus\n"
            "    Failed to open '/r/b.opus'.\n");
}

// Every sentence the worker can give as a failure's reason is one the windows translate: for
// each reason, with the system errors that have words of their own and one that has none.
TEST(RewordFailureDetails, KnowsEveryReasonTheWorkerGives) {
  const RunFailure reasons[] = {RunFailure::kInputUnreadable,     RunFailure::kNotOggOpus,
                                RunFailure::kDamagedHeader,       RunFailure::kUnsupportedVersion,
                                RunFailure::kUnsupportedFeature,  RunFailure::kDamagedAudio,
                                RunFailure::kChannelCountChanged, RunFailure::kOutputIsInput,
                                RunFailure::kOutputUnwritable,    RunFailure::kOutOfMemory};
  const int system_errors[] = {0, ENOENT, EACCES, EPERM, EISDIR, ENOSPC, EFBIG, EROFS, ENODEV};
  for (RunFailure reason : reasons) {
    for (int system_error : system_errors) {
      const std::string said = failure_reason_text(reason, system_error);
      ASSERT_FALSE(said.empty());
      const std::string details = "/r/a.opus\n    " + said + "\n";
      const std::string reworded = reword_failure_details(details, bracketing);
      EXPECT_TRUE(reworded.starts_with("/r/a.opus\n    [")) << said;
    }
  }
}

// The list the catalogues are checked against (window_language tests) holds each pattern once:
// a catalogue holds each source text once.
TEST(PortablePatterns, HoldsEachPatternOnce) {
  std::vector<std::string_view> patterns = portable_patterns();
  std::sort(patterns.begin(), patterns.end());
  EXPECT_EQ(std::adjacent_find(patterns.begin(), patterns.end()), patterns.end());
}

TEST(FillPattern, LeavesPlaceholdersWithoutArgumentAndPercentSignsAlone) {
  EXPECT_EQ(fill_pattern("%1 % %2 %3", {"a", "b"}), "a % b %3");
}

}  // namespace
