// Keeps a copy of what the process writes to its standard error for a while: the worker uses it
// to give the summary the engine's own message for a file that failed. The text still reaches
// standard error as it is written, so the session log keeps every warning and error.
//
// Standard error belongs to the whole process: while a capture runs, whatever any thread writes
// there is kept. The worker starts one around each decoder run only.
#pragma once

#include <memory>
#include <string>

class StderrCapture {
 public:
  // Starts capturing. When that is not possible (no descriptors left), nothing is kept and
  // standard error is left as it was.
  StderrCapture();
  // Stops, if finish() has not.
  ~StderrCapture();
  StderrCapture(const StderrCapture&) = delete;
  StderrCapture& operator=(const StderrCapture&) = delete;

  // Stops capturing and returns what was written meanwhile (at most 64 KiB: the start of it).
  std::string finish();

 private:
  struct State;
  std::unique_ptr<State> state_;
};
