// The dump file's name: "except%d%02d%02d_%02d%02d%02d_%s.dmp" from the UTC time and the version
// tag. Plain logic with fixed buffers, so the crash filter can call it inside a signal handler.
#pragma once

#include <cstddef>
#include <cstdint>

struct UtcTime {
  int year;
  int month;  // 1..12
  int day;    // 1..31
  int hour;
  int minute;
  int second;
};

// Seconds since 1970-01-01 00:00:00 UTC to the calendar; gmtime is not safe in a signal handler.
UtcTime utc_time_from_epoch_seconds(int64_t seconds);

// The file version as four decimal numbers joined by "_" (1.0.0.1 gives "1_0_0_1"), or "" when the
// version block was unreadable. Returns false when capacity (terminator included) was too small.
bool format_version_tag(bool valid, uint32_t file_version_ms, uint32_t file_version_ls, char* out,
                        size_t capacity);

// The name only, without a directory. Returns false when capacity (terminator included) was too
// small.
bool format_dump_name(const UtcTime& time, const char* version_tag, char* out, size_t capacity);
