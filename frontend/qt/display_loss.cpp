#include "display_loss.h"

#include <unistd.h>

#include <QtGlobal>
#include <atomic>
#include <utility>

namespace {

// The first words of the toolkit's own messages when its connection to the display breaks (the
// xcb platform, then the Wayland one). The toolkit's messages are not translated.
constexpr const char* kLossMessages[] = {
    "The X11 connection broke",
    "The Wayland connection broke",
    "The Wayland connection experienced a fatal error",
};

// The toolkit calls the message handler from any thread (the bus's among them), also while a
// watch is being removed. So each watch's state is made once, never freed, and reachable from
// the newest: a handler that read the pointer before the watch went still reads a whole object.
struct WatchState {
  const std::function<void(const std::string&)> end;
  const QtMessageHandler previous;
  WatchState* const older;
  // Set when the watch goes: a loss is no longer this watch's to end.
  std::atomic<bool> ended{false};
};
std::atomic<WatchState*> newest_watch{nullptr};

void on_qt_message(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  WatchState* const state = newest_watch.load();
  if (state == nullptr) return;
  if (!state->ended.load()) {
    if (const std::optional<std::string> cause = display_loss_cause(text)) {
      state->end(*cause);
      // The ending must not return into the toolkit, which would end the process its own way.
      _exit(1);
    }
  }
  if (state->previous != nullptr) state->previous(type, context, text);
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
  const QtMessageHandler previous = qInstallMessageHandler(on_qt_message);
  // Never freed: see WatchState.
  newest_watch.store(new WatchState{std::move(end), previous, newest_watch.load()});
}

DisplayLossWatch::~DisplayLossWatch() {
  WatchState* const state = newest_watch.load();
  state->ended.store(true);
  qInstallMessageHandler(state->previous);
}
