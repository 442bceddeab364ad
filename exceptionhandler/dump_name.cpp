/*
 * Turns a time in epoch seconds and a packed file version into the text of a dump file's name. The
 * calendar is worked out with integer arithmetic alone, and the text goes through SignalSafeText
 * into the caller's buffer. The version tag is formatted first, because the name takes it as
 * finished text.
 */
#include "dump_name.h"

#include "signal_safe_text.h"

UtcTime utc_time_from_epoch_seconds(int64_t seconds) {
  int64_t days = seconds / 86400;
  int64_t second_of_day = seconds % 86400;
  // Division truncates toward zero, so a time before 1970 needs moving to the previous day: -1
  // gives day 0 and second -1, which become day -1 and second 86399.
  if (second_of_day < 0) {
    second_of_day += 86400;
    --days;
  }

  // Civil date from a day count, in 400-year eras starting on 1 March so that the leap day
  // falls at the end of each year.
  days += 719468;
  // Rounds down for negative days too: day -1 belongs to era -1, as its day 146096.
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const int64_t day_of_era = days - era * 146097;
  // Taking out the leap days passed so far leaves 365 days a year, so the division gives a year
  // from 0 to 399.
  const int64_t year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const int64_t day_of_year =
      day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  // From March on, each five months have 153 days. Day 31 gives (155 + 2) / 153 = 1, April, and
  // the day below is 31 - 31 + 1 = 1.
  const int64_t month_from_march = (5 * day_of_year + 2) / 153;

  UtcTime time{};
  time.day = static_cast<int>(day_of_year - (153 * month_from_march + 2) / 5 + 1);
  time.month =
      static_cast<int>(month_from_march < 10 ? month_from_march + 3 : month_from_march - 9);
  // January and February end a year that began in March, so they belong to the next calendar year.
  time.year = static_cast<int>(year_of_era + era * 400 + (time.month <= 2 ? 1 : 0));
  time.hour = static_cast<int>(second_of_day / 3600);
  time.minute = static_cast<int>(second_of_day / 60 % 60);
  time.second = static_cast<int>(second_of_day % 60);
  return time;
}

bool format_version_tag(bool valid, uint32_t file_version_ms, uint32_t file_version_ls, char* out,
                        size_t capacity) {
  SignalSafeText text(out, capacity);
  if (valid) {
    text.append_unsigned(file_version_ms >> 16).append("_");
    text.append_unsigned(file_version_ms & 0xFFFF).append("_");
    text.append_unsigned(file_version_ls >> 16).append("_");
    text.append_unsigned(file_version_ls & 0xFFFF);
  }
  // With a capacity of 0 and no version nothing is appended, so complete() alone would report
  // success.
  return capacity > 0 && text.complete();
}

bool format_dump_name(const UtcTime& time, const char* version_tag, char* out, size_t capacity) {
  SignalSafeText text(out, capacity);
  text.append("except").append_unsigned(static_cast<uint64_t>(time.year));
  text.append_unsigned(static_cast<uint64_t>(time.month), 2);
  text.append_unsigned(static_cast<uint64_t>(time.day), 2).append("_");
  text.append_unsigned(static_cast<uint64_t>(time.hour), 2);
  text.append_unsigned(static_cast<uint64_t>(time.minute), 2);
  text.append_unsigned(static_cast<uint64_t>(time.second), 2).append("_");
  text.append(version_tag).append(".dmp");
  return capacity > 0 && text.complete();
}
