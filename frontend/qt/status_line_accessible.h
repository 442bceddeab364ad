// What assistive technology sees of the status line: a notification whose name is the line's
// whole text (never the elided one drawn). Screen readers speak a notification each time it
// shows, wherever their focus is, where they pass over a plain label's changes: the status line
// announces each file and the batch's last word so.
#pragma once

#include <QAccessibleWidget>

class StatusLine;

class StatusLineAccessible : public QAccessibleWidget {
 public:
  explicit StatusLineAccessible(StatusLine* line);

  QAccessible::Role role() const override;
  QString text(QAccessible::Text kind) const override;
};

// Makes every StatusLine answer with a StatusLineAccessible; idempotent. Call before the first
// status line is created.
void install_status_line_accessibility();
