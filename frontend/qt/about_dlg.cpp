/*
 * Builds a fixed-size dialog with an icon, a version line and an OK button, each placed by hand in
 * dialog units that the dialog's own font turns into pixels.
 */
#include "about_dlg.h"

#include <QLabel>
#include <QPushButton>
#include <algorithm>

#include "app_icon.h"
#include "dialog_units.h"

CAboutDlg::CAboutDlg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint) {
  setObjectName(QStringLiteral("CAboutDlg"));
  setWindowTitle(tr("About Veltrane"));
  const DialogUnits units(font());

  auto* icon = new QLabel(this);
  icon->setObjectName(QStringLiteral("aboutIcon"));
  const QRect icon_place = units.to_pixels(14, 14, 20, 20);
  // Square, in the smaller of the two converted sides, so the picture is never stretched.
  const int side = std::min(icon_place.width(), icon_place.height());
  // With characters 7 wide and 16 high, 20 by 20 units become 35 by 40 pixels, so the side is 35.
  icon->setGeometry(QRect(icon_place.topLeft(), QSize(side, side)));
  icon->setPixmap(veltrane_icon().pixmap(QSize(side, side), devicePixelRatioF()));

  auto* text = new QLabel(tr("Veltrane, Version %1").arg(QStringLiteral(VELTRANE_VERSION)), this);
  text->setObjectName(QStringLiteral("aboutText"));
  text->setTextFormat(Qt::PlainText);
  text->setGeometry(units.to_pixels(42, 14, 114, 8));

  auto* ok = new QPushButton(tr("OK"), this);
  ok->setObjectName(QStringLiteral("okButton"));
  ok->setDefault(true);
  ok->setGeometry(units.to_pixels(113, 41, 50, 14));
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);

  // The button ends at 163 across and 55 down, which leaves 7 units free at the right and bottom;
  // moving it means resizing here too.
  setFixedSize(units.to_pixels_x(170), units.to_pixels_y(62));
  ok->setFocus();
}

CAboutDlg::~CAboutDlg() = default;
