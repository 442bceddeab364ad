// veltrane: the window program. Drop Opus files on the window to convert them.
#include <QApplication>
#include <cstdio>

#include "display_check.h"
#include "veltrane_dlg.h"

int main(int argc, char** argv) {
  const DisplayEnvironment environment = current_display_environment(argc, argv);
  if (const std::optional<std::string> cause = missing_display_cause(environment)) {
    std::fputs(no_display_message("veltrane", *cause).c_str(), stderr);
    return 1;
  }
  std::optional<DisplayFailureGuard> guard(std::in_place, "veltrane", environment);
  QApplication application(argc, argv);
  guard.reset();
  // The modal run decides when the program ends, not the last window closing.
  QApplication::setQuitOnLastWindowClosed(false);

  CVeltraneDlg window;
  window.DoModal();
  return 0;
}
