#include "open_boxes.h"

#include <QApplication>
#include <QDialog>
#include <QWidget>

namespace {

// A few turns at most: a menu that opens a submenu, a box over a box.
constexpr int kMostNested = 16;
// How soon a box opened after the ending (a menu's item chosen in the same moment) is closed.
constexpr int kAgainMilliseconds = 50;

}  // namespace

OpenBoxesCloser::OpenBoxesCloser(QWidget* main_window) : m_mainWindow(main_window) {
  m_again.setInterval(kAgainMilliseconds);
  connect(&m_again, &QTimer::timeout, this, &OpenBoxesCloser::close_now);
}

void OpenBoxesCloser::close_all() {
  close_now();
  m_again.start();
}

void OpenBoxesCloser::close_now() {
  for (int i = 0; i < kMostNested; ++i) {
    QWidget* popup = QApplication::activePopupWidget();
    if (popup == nullptr) break;
    popup->close();
  }
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget == m_mainWindow || !widget->isVisible()) continue;
    if (auto* box = qobject_cast<QDialog*>(widget)) {
      box->reject();
    } else if (widget->isModal()) {
      widget->close();
    }
  }
}
