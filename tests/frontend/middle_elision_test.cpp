#include "middle_elision.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

// A font where every UTF-16 unit is one pixel wide, except that a letter's trailing units
// (low surrogates, combining marks) take no room of their own.
int unit_width(std::u16string_view text) {
  return static_cast<int>(letter_starts(text).size());
}

struct ElisionCase {
  const char* name;
  const char16_t* file;
  const char16_t* place;
  int width;
  const char16_t* shown;
};

void PrintTo(const ElisionCase& row, std::ostream* out) {
  *out << row.name;
}

class MiddleElisionTest : public ::testing::TestWithParam<ElisionCase> {};

TEST_P(MiddleElisionTest, KeepsThePlaceAndBothEndsOfTheName) {
  const ElisionCase& row = GetParam();
  const std::u16string shown = fit_name_and_place(row.file, row.place, row.width, unit_width);
  EXPECT_EQ(shown, std::u16string(row.shown));
}

INSTANTIATE_TEST_SUITE_P(
    Names, MiddleElisionTest,
    ::testing::Values(
        ElisionCase{"FitsWhole", u"talk.opus", u"(1 of 2)", 18, u"talk.opus (1 of 2)"},
        ElisionCase{"OneTooWide", u"talk.opus", u"(1 of 2)", 17, u"talk\u2026pus (1 of 2)"},
        ElisionCase{"HeadTakesTheOddLetter", u"abcdefghij", u"(1 of 2)", 15,
                    u"abc\u2026ij (1 of 2)"},
        ElisionCase{"NoPlace", u"abcdefghij", u"", 6, u"abc\u2026ij"},
        ElisionCase{"OnlyTheEllipsisFits", u"abcdefghij", u"(12 of 99)", 12, u"\u2026 (12 of 99)"},
        ElisionCase{"NotEvenTheEllipsisFits", u"abcdefghij", u"(12 of 99)", 3,
                    u"\u2026 (12 of 99)"},
        // U+1D4D0 and on: two UTF-16 units each.
        ElisionCase{"SurrogatePairsStayWhole",
                    u"\U0001D4D0\U0001D4D1\U0001D4D2\U0001D4D3\U0001D4D4\U0001D4D5", u"(1 of 2)",
                    14, u"\U0001D4D0\U0001D4D1\u2026\U0001D4D4\U0001D4D5 (1 of 2)"},
        ElisionCase{"CombiningMarksStayOnTheirLetters", u"e\u0301e\u0301e\u0301e\u0301e\u0301",
                    u"(1 of 2)", 13, u"e\u0301e\u0301\u2026e\u0301 (1 of 2)"},
        // A family emoji: people joined by zero-width joiners is one letter.
        ElisionCase{"JoinedSequencesStayWhole", u"a\U0001F468\u200D\U0001F469\u200D\U0001F467bcd",
                    u"(1 of 2)", 13,
                    u"a\U0001F468\u200D\U0001F469\u200D\U0001F467\u2026d (1 of 2)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LetterStarts, NeverInsideALetter) {
  EXPECT_EQ(letter_starts(u"ab"), (std::vector<size_t>{0, 1}));
  EXPECT_EQ(letter_starts(u"\U0001D4D0x"), (std::vector<size_t>{0, 2}));
  EXPECT_EQ(letter_starts(u"e\u0301x"), (std::vector<size_t>{0, 2}));
  EXPECT_EQ(letter_starts(u"\u2764\uFE0Fx"), (std::vector<size_t>{0, 2}));
  EXPECT_TRUE(letter_starts(u"").empty());
}

}  // namespace

namespace {

struct MessageCase {
  const char* name;
  const char16_t* text;
  int width;
  const char16_t* shown;
};

void PrintTo(const MessageCase& row, std::ostream* out) {
  *out << row.name;
}

class MessageElisionTest : public ::testing::TestWithParam<MessageCase> {};

TEST_P(MessageElisionTest, LosesLettersFromTheMiddleAndNeverACount) {
  const MessageCase& row = GetParam();
  const std::u16string shown = fit_message(row.text, row.width, unit_width);
  EXPECT_TRUE(shown == row.shown) << std::string(shown.begin(), shown.end());
}

constexpr const char16_t* kLongest =
    u"120 of 120 files could not be converted, and 120 had damage.";

INSTANTIATE_TEST_SUITE_P(
    Rows, MessageElisionTest,
    ::testing::Values(
        MessageCase{"FitsWhole", kLongest, 60, kLongest},
        // The longest stretch without a digit gives up its middle first.
        MessageCase{"OneTooWide", kLongest, 59,
                    u"120 of 120 files could not \u2026 converted, and 120 had damage."},
        MessageCase{"MuchTooWide", kLongest, 40, u"120 of 120 files \u2026d, and 120 had damage."},
        // Then evenly from every stretch, each keeping its first and last letter.
        MessageCase{"NextStretchToo", kLongest, 20, u"120 \u2026 120 f\u2026 120 h\u2026."},
        // Narrower than that: the shortest such text all the same.
        MessageCase{"OnlyTheCounts", kLongest, 5, u"120 \u2026 120 \u2026 120 \u2026."},
        MessageCase{"FullWidthDigitsAreCounts", u"\uFF13 \u4E2A\u6587\u4EF6\u4E2D\u6709 1 \u4E2A",
                    7, u"\uFF13 \u2026 1 \u4E2A"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
