// window_fit_probe: shows the main window on the display it is given, with whatever scale and
// font settings the environment holds, and prints where everything is, in the screen's logical
// pixels, one fact a line:
//   screen X Y WIDTH HEIGHT        the screen's available geometry
//   window X Y WIDTH HEIGHT        the window's frame
//   template WIDTH HEIGHT          the template's size in the window's font
//   control NAME X Y WIDTH HEIGHT HINT_WIDTH   each control, on the screen
// Exits 0 once printed, 3 when the window never appeared.
#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <cstdio>

#include "app_lifetime.h"
#include "dialog_units.h"
#include "veltrane_dlg.h"

namespace {

void print_rect(const char* what, const QRect& rect) {
  std::printf("%s %d %d %d %d\n", what, rect.x(), rect.y(), rect.width(), rect.height());
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  AppLifetime lifetime;
  CVeltraneDlg window(lifetime);
  window.show();
  if (!QTest::qWaitForWindowExposed(&window, 20000)) return 3;
  // Settled: the window has answered its first show and any move it asked for.
  QTest::qWait(200);

  print_rect("screen", window.screen()->availableGeometry());
  print_rect("window", window.frameGeometry());
  const DialogUnits units(window.font());
  std::printf("template %d %d\n", units.to_pixels_x(431), units.to_pixels_y(135));
  for (const char* name :
       {"okButton", "cancelButton", "detailsButton", "dropHint", "progressBar", "statusLine"}) {
    auto* control = window.findChild<QWidget*>(QString::fromLatin1(name));
    if (control == nullptr) continue;
    const QRect rect(control->mapToGlobal(QPoint(0, 0)), control->size());
    std::printf("control %s %d %d %d %d %d\n", name, rect.x(), rect.y(), rect.width(),
                rect.height(), control->sizeHint().width());
  }
  std::fflush(stdout);
  return 0;
}
