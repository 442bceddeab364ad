// When a stop signal is a second request to stop, which ends a program at once instead of after
// the file being written is finished. One request often arrives as several signals at once:
// `timeout` signals the program and then its whole process group, a terminal that closes hangs up
// every process in its group, a logout sends SIGTERM and SIGHUP together. So a stop signal within
// half a second of the first is that same request; one that comes later is a second request.
#pragma once

#include <cstdint>

constexpr int64_t kSameStopNanoseconds = 500'000'000;

// `first` and `now` are readings of one monotonic clock, in nanoseconds.
constexpr bool is_second_stop(int64_t first, int64_t now) {
  return now - first >= kSameStopNanoseconds;
}
