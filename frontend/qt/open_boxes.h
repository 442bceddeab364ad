// The menus and boxes that run a loop of their own over the main window (its context menu, About,
// Details, a message box). While one is open, the window's own run cannot return even once the
// window has ended, so an ending that comes from outside (a termination signal) closes them
// first, and keeps closing any that opens before the window's run has returned.
#pragma once

#include <QObject>
#include <QTimer>

class QWidget;

class OpenBoxesCloser : public QObject {
 public:
  // `main_window` is left alone: its own end is the caller's.
  explicit OpenBoxesCloser(QWidget* main_window);

  // Closes every popup menu and rejects every box now, then again on each turn of whatever loop
  // is running, until this object goes.
  void close_all();

 private:
  void close_now();
  QWidget* m_mainWindow;
  QTimer m_again;
};
