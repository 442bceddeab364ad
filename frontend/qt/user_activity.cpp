/*
 * Filters the whole application's events to report the first click, key press or drop on a widget.
 */
#include "user_activity.h"

#include <QCoreApplication>
#include <QEvent>
#include <utility>

UserActivityWatch::UserActivityWatch(std::function<void()> used) : m_onUse(std::move(used)) {
  if (QCoreApplication* application = QCoreApplication::instance())
    application->installEventFilter(this);
}

UserActivityWatch::~UserActivityWatch() {
  if (QCoreApplication* application = QCoreApplication::instance())
    application->removeEventFilter(this);
}

bool UserActivityWatch::eventFilter(QObject* watched, QEvent* event) {
  if (!m_used && watched->isWidgetType()) {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::KeyPress:
      case QEvent::Drop:
        // Set before the callback, so that input handled while it runs cannot call it again.
        m_used = true;
        m_onUse();
        break;
      default: break;
    }
  }
  // False lets the event reach its widget as usual.
  return false;
}
