// The paths still to be converted, first in first out, and the one lock that guards them.
//
// The window appends at the back and reads the size; the worker reads the front entry and removes
// it only once it has dealt with it, so the size counts the file in progress plus those waiting.
// Every read or change is made with queue_mutex() held, and the lock is held for that one
// operation only: never across a decoder run, a window request or setting the event.
#pragma once

#include <climits>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>

// Full UTF-8 paths as dropped. A deque: the worker removes the front entry once per file, which
// must cost the same at the 200,000th file of a folder as at the first.
using ConversionQueue = std::deque<std::string>;

// Room for one queued path and its terminating zero byte.
inline constexpr size_t kPathBufferBytes = PATH_MAX;

// Both live until the process ends and are never destroyed, so a worker still running then never
// touches a dead object. The queue is empty when the process starts.
ConversionQueue& conversion_queue();
std::mutex& queue_mutex();

// Appends one path at the back, under the lock. A path that would not fit kPathBufferBytes with
// its terminator, or that holds a zero byte, is refused (false): it is never cut into another path.
bool append_to_queue(std::string_view path);
// True when append_to_queue() takes `path`.
bool fits_queue(std::string_view path);

// The number of entries, read under the lock.
size_t queued_count();
