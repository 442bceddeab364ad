#include "status_line.h"

#include <QAccessible>
#include <QEvent>
#include <QFontMetrics>

#include "middle_elision.h"
#include "status_line_accessible.h"

namespace {

const QChar kEllipsis(0x2026);

}  // namespace

QString fit_name_and_place(const QString& name, const QString& place, const QFontMetrics& metrics,
                           int width) {
  const QString tail = place.isEmpty() ? QString() : QStringLiteral(" ") + place;
  const QString whole = name + tail;
  if (metrics.horizontalAdvance(whole) <= width) return whole;
  // Qt elides at grapheme boundaries, so no letter is ever cut in two.
  QString elided =
      metrics.elidedText(name, Qt::ElideMiddle, width - metrics.horizontalAdvance(tail));
  // Not even the ellipsis fits beside the place: the place still shows, after a lone ellipsis.
  if (elided.isEmpty() && !name.isEmpty()) elided = kEllipsis;
  return elided + tail;
}

QString fit_message(const QString& text, const QFontMetrics& metrics, int width) {
  const std::u16string fitted =
      fit_message(text.toStdU16String(), width, [&metrics](std::u16string_view part) {
        return metrics.horizontalAdvance(QString(reinterpret_cast<const QChar*>(part.data()),
                                                 static_cast<qsizetype>(part.size())));
      });
  return QString::fromStdU16String(fitted);
}

StatusLine::StatusLine(QWidget* parent) : QLabel(parent) {
  install_status_line_accessibility();
  // File names are shown as they are, never read as markup.
  setTextFormat(Qt::PlainText);
}

void StatusLine::show_file(const QString& name, const QString& place) {
  name_ = name;
  place_ = place;
  shows_file_ = true;
  lay_out();
  announce();
}

void StatusLine::update_place(const QString& place) {
  if (!shows_file_ || place == place_) return;
  place_ = place;
  lay_out();
}

void StatusLine::show_message(const QString& text) {
  name_ = text;
  place_.clear();
  shows_file_ = false;
  lay_out();
  announce();
}

QString StatusLine::full_text() const {
  return place_.isEmpty() ? name_ : name_ + QStringLiteral(" ") + place_;
}

void StatusLine::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  lay_out();
}

void StatusLine::changeEvent(QEvent* event) {
  QLabel::changeEvent(event);
  if (event->type() == QEvent::FontChange) lay_out();
}

void StatusLine::lay_out() {
  const QFontMetrics metrics(font());
  const int width = contentsRect().width();
  setText(shows_file_ ? fit_name_and_place(name_, place_, metrics, width)
                      : fit_message(name_, metrics, width));
}

void StatusLine::announce() {
  if (!QAccessible::isActive()) return;
  // Screen readers pass over a line whose name changes unless it has their focus; a notification
  // that shows is spoken wherever the focus is (see status_line_accessible.h).
  QAccessibleEvent shown(this, QAccessible::ObjectShow);
  QAccessible::updateAccessibility(&shown);
}
