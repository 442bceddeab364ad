// The status line's fitting of a name and its batch place into the line's width, with real font
// metrics: the name loses its middle to "…" at letter boundaries, the place never loses anything.
#include "status_line.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QFont>
#include <QFontMetrics>
#include <QTextBoundaryFinder>
#include <ostream>
#include <string>

// Failures show texts as texts.
void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}

namespace {

struct FitCase {
  const char* name;
  const char16_t* file;  // the file's name
  const char* place;     // "(k of n)" or empty
  int width;             // the line's width, in widths of the letter "x"
};

void PrintTo(const FitCase& row, std::ostream* out) {
  *out << row.name;
}

// Whether `position` in `text` lies between two letters (grapheme clusters), never inside one.
bool at_letter_boundary(const QString& text, qsizetype position) {
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  finder.setPosition(position);
  return finder.isAtBoundary();
}

class FitNameAndPlaceTest : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitNameAndPlaceTest, ElidesTheNameInItsMiddleAndKeepsThePlaceWhole) {
  const FitCase& row = GetParam();
  QFont font;
  font.setPixelSize(13);
  const QFontMetrics metrics(font);
  const QString name = QString::fromUtf16(row.file);
  const QString place = QString::fromUtf8(row.place);
  const int width = row.width * metrics.horizontalAdvance(QLatin1Char('x'));
  const QString tail = place.isEmpty() ? QString() : QStringLiteral(" ") + place;
  const QString fitted = fit_name_and_place(name, place, metrics, width);

  ASSERT_TRUE(fitted.endsWith(tail)) << fitted.toStdString();
  const QString shown = fitted.chopped(tail.size());
  if (metrics.horizontalAdvance(name + tail) <= width) {
    EXPECT_EQ(shown, name);
    return;
  }
  EXPECT_LE(metrics.horizontalAdvance(fitted), width) << fitted.toStdString();
  const qsizetype dots = shown.indexOf(QChar(0x2026));
  ASSERT_GE(dots, 0) << "no ellipsis in " << fitted.toStdString();
  const QString head = shown.left(dots);
  const QString end = shown.mid(dots + 1);
  // The name's own beginning and end, each cut between letters only.
  EXPECT_TRUE(name.startsWith(head)) << fitted.toStdString();
  EXPECT_TRUE(name.endsWith(end)) << fitted.toStdString();
  EXPECT_TRUE(at_letter_boundary(name, head.size())) << fitted.toStdString();
  EXPECT_TRUE(at_letter_boundary(name, name.size() - end.size())) << fitted.toStdString();
  EXPECT_LT(head.size() + end.size(), name.size());
}

INSTANTIATE_TEST_SUITE_P(
    Names, FitNameAndPlaceTest,
    ::testing::Values(
        FitCase{"ShortNameStaysWhole", u"talk.opus", "(1 of 2)", 60},
        FitCase{"LongNameLosesItsMiddle",
                u"Interview with the chair of the regional planning committee, part two.opus",
                "(1 of 2)", 40},
        FitCase{"BigBatchPlaceStaysWhole",
                u"Interview with the chair of the regional planning committee, part two.opus",
                "(1234 of 56789)", 40},
        FitCase{"NoPlaceForASingleFile",
                u"Interview with the chair of the regional planning committee, part two.opus", "",
                30},
        // Accents written as a letter and a combining mark, which belong together.
        FitCase{"CombiningMarksStayOnTheirLetters",
                u"Cafe\u0301 Ame\u0301lie\u0300 e\u0301te\u0301 e\u0301te\u0301 e\u0301te\u0301 "
                u"e\u0301te\u0301 e\u0301te\u0301 e\u0301te\u0301 e\u0301te\u0301.opus",
                "(2 of 3)", 30},
        // Letters outside the basic plane take two UTF-16 units each.
        FitCase{"SurrogatePairsStayWhole",
                u"\U0001D4D0\U0001D4D1\U0001D4D2\U0001D4D3\U0001D4D4\U0001D4D5\U0001D4D6"
                u"\U0001D4D7\U0001D4D8\U0001D4D9\U0001D4DA\U0001D4DB\U0001D4DC\U0001D4DD"
                u"\U0001D4DE\U0001D4DF\U0001D4E0\U0001D4E1\U0001D4E2\U0001D4E3.opus",
                "(3 of 4)", 20},
        FitCase{"WideLetters",
                u"\u4F1A\u8B70\u306E\u9332\u97F3\u3001\u55B6\u696D\u90E8\u3068\u958B\u767A"
                u"\u90E8\u306E\u5408\u540C\u4F1A\u8B70\u3001\u7B2C\u4E8C\u90E8.opus",
                "(5 of 9)", 25}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FitNameAndPlace, ALineTooNarrowForAnyOfTheNameStillShowsThePlace) {
  QFont font;
  font.setPixelSize(13);
  const QFontMetrics metrics(font);
  const QString fitted =
      fit_name_and_place(QStringLiteral("A long recording.opus"), QStringLiteral("(7 of 9)"),
                         metrics, metrics.horizontalAdvance(QStringLiteral("(7 of 9)")));
  EXPECT_EQ(fitted, QString(QChar(0x2026)) + QStringLiteral(" (7 of 9)"));
}

TEST(StatusLine, DrawsTheFittedTextAndNamesTheWholeOneAsANotification) {
  StatusLine line;
  line.show();
  QFont font;
  font.setPixelSize(13);
  line.setFont(font);
  line.resize(30 * QFontMetrics(font).horizontalAdvance(QLatin1Char('x')), 20);
  const QString name = QStringLiteral("A recording with a name much longer than the line.opus");
  line.show_file(name, QStringLiteral("(1 of 2)"));
  EXPECT_TRUE(line.text().contains(QChar(0x2026))) << line.text().toStdString();
  EXPECT_TRUE(line.text().endsWith(QStringLiteral(" (1 of 2)")));
  EXPECT_EQ(line.full_text(), name + QStringLiteral(" (1 of 2)"));

  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&line);
  ASSERT_NE(accessible, nullptr);
  EXPECT_EQ(accessible->role(), QAccessible::Notification);
  EXPECT_EQ(accessible->text(QAccessible::Name), line.full_text());

  line.update_place(QStringLiteral("(1 of 5)"));
  EXPECT_TRUE(line.text().endsWith(QStringLiteral(" (1 of 5)")));
  EXPECT_EQ(accessible->text(QAccessible::Name), name + QStringLiteral(" (1 of 5)"));

  // Wider, the whole name fits again.
  line.resize(200 * QFontMetrics(font).horizontalAdvance(QLatin1Char('x')), 20);
  EXPECT_EQ(line.text(), line.full_text());

  line.show_message(QStringLiteral("Conversion Complete."));
  EXPECT_EQ(line.text(), QStringLiteral("Conversion Complete."));
  EXPECT_FALSE(line.shows_file());
  // A message has no place to update.
  line.update_place(QStringLiteral("(2 of 5)"));
  EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Conversion Complete."));
}

// A last word too wide for the line loses letters from its middle, never a count, and is still
// named whole to screen readers.
TEST(StatusLine, AMessageTooWideKeepsEveryCount) {
  StatusLine line;
  line.show();
  QFont font;
  font.setPixelSize(13);
  line.setFont(font);
  line.resize(40 * QFontMetrics(font).horizontalAdvance(QLatin1Char('x')), 20);
  const QString whole = QStringLiteral(
      "120 von 120 Dateien konnten nicht umgewandelt werden, und 120 waren beschädigt.");
  line.show_message(whole);
  const QString shown = line.text();
  EXPECT_LE(QFontMetrics(font).horizontalAdvance(shown), line.contentsRect().width());
  EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
  EXPECT_EQ(shown.count(QStringLiteral("120")), 3) << shown.toStdString();
  EXPECT_TRUE(shown.startsWith(QStringLiteral("120 von 120 "))) << shown.toStdString();
  EXPECT_TRUE(shown.endsWith(QLatin1Char('.'))) << shown.toStdString();
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&line);
  ASSERT_NE(accessible, nullptr);
  EXPECT_EQ(accessible->text(QAccessible::Name), whole);
}

}  // namespace
