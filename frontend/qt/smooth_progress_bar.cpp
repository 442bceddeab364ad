/*
 * A text-free progress bar that clamps its position and draws a 0..0 range as empty.
 */
#include "smooth_progress_bar.h"

#include <QStyleOptionProgressBar>
#include <QStylePainter>
#include <algorithm>

SmoothProgressBar::SmoothProgressBar(QWidget* parent) : QProgressBar(parent) {
  setTextVisible(false);
}

void SmoothProgressBar::set_position(long long position) {
  // Clamp before narrowing: with a range of 0..100, 5000000000 becomes 100 instead of overflowing
  // int.
  setValue(static_cast<int>(
      std::clamp(position, static_cast<long long>(minimum()), static_cast<long long>(maximum()))));
}

void SmoothProgressBar::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  QStyleOptionProgressBar option;
  initStyleOption(&option);
  // Only the style's copy changes; the widget's own range stays 0..0.
  if (option.minimum == 0 && option.maximum == 0) {
    option.maximum = 1;
    option.progress = 0;
  }
  painter.drawControl(QStyle::CE_ProgressBar, option);
}
