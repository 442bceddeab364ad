#include "failure_details_dlg.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

CFailureDetailsDlg::CFailureDetailsDlg(const QString& summary, const QString& details,
                                       bool only_damage, QWidget* parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("CFailureDetailsDlg"));
  setWindowTitle(only_damage ? tr("Files Converted with Damage") : tr("Files Not Converted"));

  auto* heading = new QLabel(summary, this);
  heading->setObjectName(QStringLiteral("failureSummary"));
  heading->setTextFormat(Qt::PlainText);
  heading->setWordWrap(true);

  // Read-only but focusable: a screen reader and the keyboard can walk through the list, and
  // the text can be copied into a bug report.
  auto* list = new QPlainTextEdit(this);
  list->setObjectName(QStringLiteral("failureList"));
  list->setReadOnly(true);
  list->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
  list->setLineWrapMode(QPlainTextEdit::NoWrap);
  list->setPlainText(details);
  list->setAccessibleName(only_damage ? tr("Files converted with damage and what was said")
                                      : tr("Files not converted and the reasons"));
  heading->setBuddy(list);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  buttons->setObjectName(QStringLiteral("failureButtons"));
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  buttons->button(QDialogButtonBox::Close)->setText(tr("Close"));
  buttons->button(QDialogButtonBox::Close)->setDefault(true);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(heading);
  layout->addWidget(list, 1);
  layout->addWidget(buttons);

  // Wide enough for a path and a message without scrolling in the usual case.
  const QFontMetrics metrics(list->font());
  resize(metrics.averageCharWidth() * 80, metrics.lineSpacing() * 16);
  buttons->button(QDialogButtonBox::Close)->setFocus();
}
