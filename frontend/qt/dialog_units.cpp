#include "dialog_units.h"

#include <QFontMetrics>
#include <QString>

namespace {

// Rounds numerator / denominator to the nearest integer, halves away from zero.
int divide_rounded(long long numerator, long long denominator) {
  const long long half = denominator / 2;
  return static_cast<int>(numerator >= 0 ? (numerator + half) / denominator
                                         : (numerator - half) / denominator);
}

}  // namespace

DialogUnits::DialogUnits(const QFont& font) {
  const QFontMetrics metrics(font);
  // The width of the whole alphabet, not the font's declared average: that is what the units
  // were laid out against, and fonts often declare an average far from their letters' width.
  const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  average_char_width_ = divide_rounded(metrics.horizontalAdvance(alphabet), alphabet.size());
  char_height_ = metrics.height();
}

DialogUnits::DialogUnits(int average_char_width, int char_height)
    : average_char_width_(average_char_width), char_height_(char_height) {}

int DialogUnits::to_pixels_x(int units) const {
  return divide_rounded(static_cast<long long>(units) * average_char_width_, 4);
}

int DialogUnits::to_pixels_y(int units) const {
  return divide_rounded(static_cast<long long>(units) * char_height_, 8);
}

QRect DialogUnits::to_pixels(int x, int y, int width, int height) const {
  return QRect(to_pixels_x(x), to_pixels_y(y), to_pixels_x(width), to_pixels_y(height));
}
