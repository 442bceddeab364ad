// Helpers for driving the real window on Qt's offscreen platform: synthesised drops and waiting
// for what the window shows.
#pragma once

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QMimeData>
#include <QTest>
#include <QUrl>
#include <QWidget>
#include <functional>

namespace window_test {

// Runs the event loop until `condition` holds or 20 seconds have gone; says whether it held.
inline bool wait_until(const std::function<bool()>& condition) {
  QElapsedTimer clock;
  clock.start();
  while (!condition()) {
    if (clock.elapsed() > 20000) return false;
    QTest::qWait(5);
  }
  return true;
}

struct DropResult {
  bool entered = false;  // the drag was accepted on entering
  bool dropped = false;  // the drop was accepted
  Qt::DropAction action = Qt::IgnoreAction;
};

// Delivers a drag enter and a drop of `urls` at the middle of `target`, offering copy and move.
inline DropResult drop_urls(QWidget& target, const QList<QUrl>& urls) {
  QMimeData data;
  data.setUrls(urls);
  const QPointF middle(target.width() / 2.0, target.height() / 2.0);
  const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction;
  DropResult result;
  QDragEnterEvent enter(middle.toPoint(), offered, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&target, &enter);
  result.entered = enter.isAccepted();
  if (!result.entered) return result;
  QDropEvent drop(middle, offered, &data, Qt::LeftButton, Qt::NoModifier);
  drop.setDropAction(Qt::MoveAction);
  QApplication::sendEvent(&target, &drop);
  result.dropped = drop.isAccepted();
  result.action = drop.dropAction();
  return result;
}

inline QUrl file_url(const QByteArray& path) {
  // Percent-encoded from the bytes, so that a name that is not UTF-8 keeps them.
  return QUrl::fromEncoded("file://" + path.toPercentEncoding("/"));
}

}  // namespace window_test
