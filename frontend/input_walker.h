// Filling the queue from what the user dropped or named: a folder becomes the Opus files beneath
// it, a file is queued or passed over (see named_input.h). The walk runs on a thread of its own,
// so that a folder of 200,000 files, or a slow share, never holds up the window: the batch grows
// and the worker starts converting while the walk goes on.
//
// Toolkit-free, shared by every window. The walker takes the queue's lock for one append at a
// time, and the batch's for one count, never both at once.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Queues one dropped or named path on the calling thread: each Opus file beneath a folder, or
// the file itself when it is one to convert; a named file that is not is reported to the batch as
// passed over (files passed over inside a folder are not). Each Opus file queued counts into the
// batch. Wakes the worker once the path is dealt with, and every 256 files during a folder walk.
// Returns how many paths were queued; a path too long for the worker is passed over, never cut.
// Stops early once conversion_active is cleared.
size_t queue_input_path(std::string_view path);

// The thread that runs queue_input_path() for every drop, in drop order; it wakes the worker once
// the whole drop is queued (and every 256 files during a folder walk).
class InputWalker {
 public:
  // Window thread: hands over one drop's (or the command line's) paths and returns at once.
  void add(std::vector<std::string> paths);
  // True when every path handed over has been queued or passed over. Read it before the queue's
  // size: then an empty queue after an idle walker means that the batch is complete.
  bool idle();

 private:
  struct State;
  State& state();
};

// The process's one walker, started with its first drop. Lives until the process ends: like the
// worker, its thread is never joined.
InputWalker& input_walker();
