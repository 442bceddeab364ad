#include "display_check.h"

#include <unistd.h>

#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

std::optional<std::string> non_empty_variable(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}

bool needs_display_server(const std::optional<std::string>& platform) {
  if (!platform) return true;
  // "xcb:option=value" and "wayland;xcb" name their first choice first.
  const std::string first = platform->substr(0, platform->find_first_of(":;"));
  return first.empty() || first == "xcb" || first.rfind("wayland", 0) == 0;
}

std::string quoted(const std::string& text) {
  return "\"" + text + "\"";
}

// What the guard's message handler needs; set only while a guard lives.
struct GuardState {
  std::string program;
  DisplayEnvironment environment;
  QtMessageHandler previous = nullptr;
};
GuardState* guard_state = nullptr;

void on_qt_message(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type != QtFatalMsg) {
    // "Could not load the platform plugin even though it was found" only misleads: the message
    // below names the real cause.
    if (context.category != nullptr && std::strcmp(context.category, "qt.qpa.plugin") == 0) return;
    if (guard_state->previous != nullptr) guard_state->previous(type, context, text);
    return;
  }
  const std::string message =
      no_display_message(guard_state->program, unopened_display_cause(guard_state->environment));
  std::fputs(message.c_str(), stderr);
  std::fflush(stderr);
  // Qt would abort after this handler returns; the crash filter must not take a missing display
  // for a fault. Nothing of the program has started yet, so nothing is left to clean up.
  _exit(1);
}

}  // namespace

DisplayEnvironment current_display_environment(int argc, char** argv) {
  DisplayEnvironment environment;
  environment.platform = non_empty_variable("QT_QPA_PLATFORM");
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0) {
      environment.platform = std::string(argv[i + 1]);
    }
  }
  environment.display = non_empty_variable("DISPLAY");
  environment.wayland_display = non_empty_variable("WAYLAND_DISPLAY");
  return environment;
}

std::optional<std::string> missing_display_cause(const DisplayEnvironment& environment) {
  if (!needs_display_server(environment.platform)) return std::nullopt;
  if (environment.display || environment.wayland_display) return std::nullopt;
  return std::string("no display: neither DISPLAY nor WAYLAND_DISPLAY is set");
}

std::string unopened_display_cause(const DisplayEnvironment& environment) {
  std::string named;
  if (environment.display) named = "DISPLAY=" + quoted(*environment.display);
  if (environment.wayland_display) {
    if (!named.empty()) named += ", ";
    named += "WAYLAND_DISPLAY=" + quoted(*environment.wayland_display);
  }
  if (named.empty()) named = "none named";
  return "cannot open the display (" + named + ")";
}

std::string no_display_message(const std::string& program, const std::string& cause) {
  return program + ": " + cause +
         ", so the window cannot be shown.\n"
         "For use without a display, convert with ravelin, for example:\n"
         "  ravelin --rate 16000 recording.opus recording.wav\n";
}

DisplayFailureGuard::DisplayFailureGuard(std::string program, DisplayEnvironment environment) {
  guard_state = new GuardState{std::move(program), std::move(environment), nullptr};
  guard_state->previous = qInstallMessageHandler(on_qt_message);
}

DisplayFailureGuard::~DisplayFailureGuard() {
  qInstallMessageHandler(guard_state->previous);
  delete guard_state;
  guard_state = nullptr;
}
