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
