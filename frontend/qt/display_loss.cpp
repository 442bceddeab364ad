#include "display_loss.h"

#include <unistd.h>

#include <QtGlobal>
#include <utility>

namespace {

// The first words of the toolkit's own messages when its connection to the display breaks (the
// xcb platform, then the Wayland one). The toolkit's messages are not translated.
constexpr const char* kLossMessages[] = {
    "The X11 connection broke",
    "The Wayland connection broke",
    "The Wayland connection experienced a fatal error",
};

struct WatchState {
  std::function<void(const std::string&)> end;
  QtMessageHandler previous = nullptr;
};
WatchState* watch_state = nullptr;

void on_qt_message(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (const std::optional<std::string> cause = display_loss_cause(text); cause && watch_state) {
    watch_state->end(*cause);
    // The ending must not return into the toolkit, which would end the process its own way.
    _exit(1);
  }
  if (watch_state != nullptr && watch_state->previous != nullptr)
    watch_state->previous(type, context, text);
}

}  // namespace

std::string display_gone_message(const std::string& program, const std::string& cause) {
  return program + ": the display has gone (" + cause + "); ending.\n";
}

std::optional<std::string> display_loss_cause(const QString& text) {
  for (const char* start : kLossMessages) {
    if (!text.startsWith(QLatin1String(start))) continue;
    // One line: the toolkit's words without a trailing question or full stop.
    QString cause = text.section(QLatin1Char('\n'), 0, 0);
    const qsizetype question = cause.indexOf(QLatin1String(". "));
    if (question > 0) cause.truncate(question);
    while (cause.endsWith(QLatin1Char('.'))) cause.chop(1);
    // It goes inside a sentence of the program's own.
    if (!cause.isEmpty()) cause[0] = cause[0].toLower();
    return cause.toStdString();
  }
  return std::nullopt;
}

DisplayLossWatch::DisplayLossWatch(std::function<void(const std::string& cause)> end) {
  watch_state = new WatchState{std::move(end), nullptr};
  watch_state->previous = qInstallMessageHandler(on_qt_message);
}

DisplayLossWatch::~DisplayLossWatch() {
  qInstallMessageHandler(watch_state->previous);
  delete watch_state;
  watch_state = nullptr;
}
