// The one background thread that converts queued Opus files, one at a time, in queue order.
#pragma once

#include <chrono>
#include <memory>

#include "window_requests.h"

// The thread routine. Converts each queued path whose extension is "opus" (any letter case), or
// "ogg"/"oga" with Opus content, into a 16000 Hz WAV file beside it by one decoder run, and
// removes every other path unconverted. A queued path that is not a regular file (a named pipe,
// a folder) is never opened: it is passed over and reported to the batch.
// Sleeps on conversion_event() between drops. Ends when it finds conversion_active cleared before
// a wait, after an entry or after a pass, or when there is no event to wait on; it never clears or
// sets the flag itself. `window` is the main window's side of the requests (the Cancel button, the
// status line). Nothing reads the result.
int conversion_worker(std::shared_ptr<WindowRequests> window);

// Starts conversion_worker() on a new detached thread: it is never joined, and it may still be in
// the middle of a file when the process ends. Create the event first. False when no thread could
// be started.
bool start_conversion_worker(std::shared_ptr<WindowRequests> window);

// For the end of the program: stops the conversion for good and waits for the worker to finish
// the file it is writing. Clears conversion_active (a run in progress stops after its current read
// and completes its output file with its true sizes; no further run starts), then waits until the
// worker is outside any decoder run, for at most `limit`. True when no run is in progress on
// return. Any thread but the worker's; the worker's window requests must not be waiting on the
// caller (end the window first, or call it from another thread).
bool stop_conversion_worker(std::chrono::milliseconds limit);
