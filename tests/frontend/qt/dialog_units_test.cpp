/*
 * Checks the scaling of dialog units to pixels: across, units times character width over 4; down,
 * units times character height over 8. The table and the rectangle use fixed character sizes, so
 * their pixels are exact, while the last test measures real fonts and only compares them.
 */
#include "dialog_units.h"

#include <gtest/gtest.h>

namespace {

struct UnitsCase {
  const char* name;
  int char_width, char_height;
  int units_x, units_y;
  int pixels_x, pixels_y;
};

void PrintTo(const UnitsCase& row, std::ostream* out) {
  *out << row.name;
}

class DialogUnitsTest : public ::testing::TestWithParam<UnitsCase> {};

TEST_P(DialogUnitsTest, QuarterWidthsAndEighthHeightsRoundedToThePixel) {
  const UnitsCase& row = GetParam();
  const DialogUnits units(row.char_width, row.char_height);
  EXPECT_EQ(units.to_pixels_x(row.units_x), row.pixels_x);
  EXPECT_EQ(units.to_pixels_y(row.units_y), row.pixels_y);
}

// 431 * 6 / 4 = 646.5 gives 647, and 135 * 13 / 8 = 219.375 gives 219.
INSTANTIATE_TEST_SUITE_P(
    Rows, DialogUnitsTest,
    ::testing::Values(UnitsCase{"ClassicSixByThirteen", 6, 13, 431, 135, 647, 219},
                      UnitsCase{"SevenBySixteen", 7, 16, 50, 14, 88, 28},
                      UnitsCase{"HalfRoundsUp", 6, 12, 1, 1, 2, 2},  // 1.5 each
                      UnitsCase{"BelowHalfRoundsDown", 5, 11, 1, 1, 1, 1},
                      UnitsCase{"Zero", 7, 16, 0, 0, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DialogUnitsRect, ConvertsEachEdge) {
  const DialogUnits units(6, 13);
  // Left 292.5 and height 22.75 round up, top 185.25 rounds down, width is exactly 75.
  EXPECT_EQ(units.to_pixels(195, 114, 50, 14), QRect(293, 185, 75, 23));
}

// Only the order is checked, as the measured sizes depend on the installed font.
TEST(DialogUnitsFont, ABiggerFontGivesBiggerUnits) {
  QFont small;
  small.setPixelSize(10);
  QFont big;
  big.setPixelSize(20);
  const DialogUnits from_small(small);
  const DialogUnits from_big(big);
  EXPECT_GT(from_small.average_char_width(), 0);
  EXPECT_GT(from_big.average_char_width(), from_small.average_char_width());
  EXPECT_GT(from_big.char_height(), from_small.char_height());
}

}  // namespace
