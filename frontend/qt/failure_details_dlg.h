// The small dialog behind the main window's "Details..." button: which files of the last batch
// could not be converted, and what the converter said about each.
#pragma once

#include <QDialog>
#include <QString>

class CFailureDetailsDlg : public QDialog {
  Q_OBJECT

 public:
  // `summary` is the status line's last word; `details` lists the files and their messages.
  // `only_damage`: every file converted, some with damage; the title says so.
  CFailureDetailsDlg(const QString& summary, const QString& details, bool only_damage,
                     QWidget* parent = nullptr);
};
