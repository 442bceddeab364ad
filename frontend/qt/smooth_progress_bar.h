// The window's progress bar: a plain bar without text whose range may be 0..0.
#pragma once

#include <QProgressBar>

class SmoothProgressBar : public QProgressBar {
  Q_OBJECT

 public:
  explicit SmoothProgressBar(QWidget* parent = nullptr);

  // Sets the position, held to the current range: a position above the range shows a full bar
  // (a plain QProgressBar would ignore it and keep its old position).
  void set_position(long long position);

 protected:
  // A range of 0..0 (a file shorter than a second, or of unknown length) is drawn as an empty
  // bar, where QProgressBar would draw its "busy" animation.
  void paintEvent(QPaintEvent* event) override;
};
