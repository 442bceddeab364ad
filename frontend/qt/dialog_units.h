// Dialog-unit geometry: a layout given in dialog units is turned into pixels with the metrics of
// the dialog's own font, so the window keeps its proportions with any font and any scale.
// A horizontal unit is a quarter of the font's average character width, a vertical unit an
// eighth of its height.
#pragma once

#include <QFont>
#include <QRect>
#include <QSize>

class DialogUnits {
 public:
  // Average width of the letters A-Z and a-z, and the character height, in pixels, of `font`.
  explicit DialogUnits(const QFont& font);
  // Fixed metrics in pixels, for callers that know them already.
  DialogUnits(double average_char_width, double char_height);

  int average_char_width() const;
  int char_height() const;

  // x * width / 4 and y * height / 8, rounded to the nearest pixel (halves away from zero).
  int to_pixels_x(int units) const;
  int to_pixels_y(int units) const;
  // A rectangle given by left, top, width and height in dialog units.
  QRect to_pixels(int x, int y, int width, int height) const;

  // These units when a layout of `width` by `height` units fits `room` (pixels); otherwise units
  // narrowed (or flattened) just enough that it does. The font itself is left as it is.
  DialogUnits fitted(int width, int height, QSize room) const;

 private:
  double average_char_width_;
  double char_height_;
};
