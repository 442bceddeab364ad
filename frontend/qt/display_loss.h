// The display going away under a running window: the X server ending (at logout it often ends
// before the session's signal arrives) or the Wayland compositor. Qt then ends the process from
// inside its event loop (exit(), or an abort), with the window, its worker and the static objects
// still in use: a crash and a cut-off file. It says so first, in a message of its own; this watch
// takes that message and hands the ending to the program, which finishes the file being written
// and ends the process itself (never returning to Qt).
#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <string>

// What the program says when its display has gone, one line: "PROGRAM: the display has gone
// (CAUSE); ending.\n" with the toolkit's words as the cause.
std::string display_gone_message(const std::string& program, const std::string& cause);

// The toolkit's words when `text` (one of its messages) tells that the connection to the display
// broke, else none.
std::optional<std::string> display_loss_cause(const QString& text);

// Watches nest like scopes: the newest goes first.
class DisplayLossWatch {
 public:
  // `end` is called once, on the thread that found the loss (the main thread), with the cause;
  // it must end the process. Other messages go on to the handler that was there before.
  explicit DisplayLossWatch(std::function<void(const std::string& cause)> end);
  ~DisplayLossWatch();
  DisplayLossWatch(const DisplayLossWatch&) = delete;
  DisplayLossWatch& operator=(const DisplayLossWatch&) = delete;
};
