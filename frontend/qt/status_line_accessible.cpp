/*
 * Gives Qt's accessibility layer a notification interface for each StatusLine, through a factory
 * that is installed once and reads the line's unelided text on request.
 */
#include "status_line_accessible.h"

#include "status_line.h"

namespace {

QAccessibleInterface* status_line_factory(const QString& class_name, QObject* object) {
  // Null tells Qt that this factory does not serve the class, so it goes on looking elsewhere.
  if (class_name != QLatin1String(StatusLine::staticMetaObject.className())) return nullptr;
  auto* line = qobject_cast<StatusLine*>(object);
  return line != nullptr ? new StatusLineAccessible(line) : nullptr;
}

}  // namespace

StatusLineAccessible::StatusLineAccessible(StatusLine* line)
    : QAccessibleWidget(line, QAccessible::Notification) {}

QAccessible::Role StatusLineAccessible::role() const {
  return QAccessible::Notification;
}

QString StatusLineAccessible::text(QAccessible::Text kind) const {
  // The cast holds because the constructor accepts only a StatusLine.
  const auto* line = static_cast<const StatusLine*>(widget());
  if (kind == QAccessible::Name) {
    // A name set on purpose wins; otherwise the whole text, as a sighted user could read it.
    const QString set = line->accessibleName();
    return set.isEmpty() ? line->full_text() : set;
  }
  return QAccessibleWidget::text(kind);
}

void install_status_line_accessibility() {
  // A static local's initializer runs once, so repeated calls add no second factory.
  static const bool installed = [] {
    QAccessible::installFactory(status_line_factory);
    return true;
  }();
  (void)installed;
}
