// The window program needs a display. Without one it says so, names the cause and points to the
// command-line converter, and ends with status 1: never an abort, which would leave a crash dump
// for what is only a missing display.
#pragma once

#include <optional>
#include <string>

struct DisplayEnvironment {
  std::optional<std::string> platform;         // QT_QPA_PLATFORM, or -platform on the command line
  std::optional<std::string> display;          // DISPLAY
  std::optional<std::string> wayland_display;  // WAYLAND_DISPLAY
};

// The environment of this process, with `-platform NAME` from the command line taking the place
// of QT_QPA_PLATFORM as Qt does.
DisplayEnvironment current_display_environment(int argc, char** argv);

// Why no display can be tried, when that is already clear: neither DISPLAY nor WAYLAND_DISPLAY
// is set (empty counts as unset) and the platform is Qt's default, xcb or wayland. Platforms
// that need no display server (offscreen, minimal, vnc, ...) never have a cause.
std::optional<std::string> missing_display_cause(const DisplayEnvironment& environment);

// The cause when the display was named but could not be opened.
std::string unopened_display_cause(const DisplayEnvironment& environment);

// The whole text for standard error: the cause, and ravelin for use without a display.
std::string no_display_message(const std::string& program, const std::string& cause);

// While one lives, a fatal message from Qt (how Qt ends a program whose platform cannot open its
// display) writes no_display_message() with unopened_display_cause() to standard error and ends
// the process with status 1. Make one around the construction of the QApplication only; one at
// a time.
class DisplayFailureGuard {
 public:
  DisplayFailureGuard(std::string program, DisplayEnvironment environment);
  ~DisplayFailureGuard();
  DisplayFailureGuard(const DisplayFailureGuard&) = delete;
  DisplayFailureGuard& operator=(const DisplayFailureGuard&) = delete;
};
