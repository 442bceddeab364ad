#include "dialog_units.h"

#include <QFontMetrics>
#include <QString>
#include <algorithm>
#include <cmath>

DialogUnits::DialogUnits(const QFont& font) {
  const QFontMetrics metrics(font);
  // The width of the whole alphabet, not the font's declared average: that is what the units
  // were laid out against, and fonts often declare an average far from their letters' width.
  const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  average_char_width_ = std::round(static_cast<double>(metrics.horizontalAdvance(alphabet)) /
                                   static_cast<double>(alphabet.size()));
  char_height_ = metrics.height();
}

DialogUnits::DialogUnits(double average_char_width, double char_height)
    : average_char_width_(average_char_width), char_height_(char_height) {}

int DialogUnits::average_char_width() const {
  return static_cast<int>(std::lround(average_char_width_));
}

int DialogUnits::char_height() const {
  return static_cast<int>(std::lround(char_height_));
}

int DialogUnits::to_pixels_x(int units) const {
  return static_cast<int>(std::lround(units * average_char_width_ / 4.0));
}

int DialogUnits::to_pixels_y(int units) const {
  return static_cast<int>(std::lround(units * char_height_ / 8.0));
}

QRect DialogUnits::to_pixels(int x, int y, int width, int height) const {
  return QRect(to_pixels_x(x), to_pixels_y(y), to_pixels_x(width), to_pixels_y(height));
}

DialogUnits DialogUnits::fitted(int width, int height, QSize room) const {
  double char_width = average_char_width_;
  double char_height = char_height_;
  // Narrowed to the whole pixel below what fits: rounding must never push the layout over.
  if (to_pixels_x(width) > room.width() && width > 0)
    char_width = std::max(0.0, std::floor(room.width() * 4.0 / width * 64.0) / 64.0);
  if (to_pixels_y(height) > room.height() && height > 0)
    char_height = std::max(0.0, std::floor(room.height() * 8.0 / height * 64.0) / 64.0);
  return DialogUnits(char_width, char_height);
}
