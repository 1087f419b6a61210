/*
 * Turns calendar fields into FILETIME ticks by counting days from 1601-01-01 and adding the time
 * of day. It also turns local ticks into UTC ticks, using the zone offset in force at the moment
 * of the call. CalendarToFileTime checks every field first, so the day-counting helpers only ever
 * see valid dates.
 */
#include "platform/posix/local_time.h"

#include <time.h>

#include "platform/posix/file_time.h"

namespace platform::posix {
namespace {

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

/// Days from 1601-01-01 to the given date (proleptic Gregorian calendar).
int64_t DaysSince1601(int year, int month, int day) {
  int64_t y = year - 1601;
  // Counting from 1601, the first year of a 400-year cycle, makes y/4 - y/100 + y/400 exactly the
  // leap days before the year. For 1970, y = 369 gives 134685 + 92 - 3 + 0 = 134774 days, and
  // 134774 times 86400 is kUnixEpochSeconds.
  int64_t days = y * 365 + y / 4 - y / 100 + y / 400;
  for (int m = 1; m < month; ++m) days += DaysInMonth(year, m);
  return days + day - 1;
}

}  // namespace

std::optional<FileTime> CalendarToFileTime(const SystemTime& t) {
  // The month is checked before DaysInMonth indexes its table with it, and || stops at the first
  // failing field.
  if (t.year < 1601 || t.year > 30827 || t.month < 1 || t.month > 12 || t.day < 1 ||
      t.day > DaysInMonth(t.year, t.month) || t.hour < 0 || t.hour > 23 || t.minute < 0 ||
      t.minute > 59 || t.second < 0 || t.second > 59 || t.milliseconds < 0 ||
      t.milliseconds > 999)
    return std::nullopt;
  int64_t seconds = DaysSince1601(t.year, t.month, t.day) * 86400 + t.hour * 3600 +
                    t.minute * 60 + t.second;
  return FileTime{static_cast<uint64_t>(seconds) * kTicksPerSecond +
                  static_cast<uint64_t>(t.milliseconds) * 10000};
}

std::optional<FileTime> LocalToUtcNow(FileTime local) {
  time_t now = time(nullptr);
  tm parts;
  if (!localtime_r(&now, &parts)) return std::nullopt;
  // tm_gmtoff is local minus UTC, in seconds (east of Greenwich positive).
  // A FILETIME must stay below 2^63, as Windows requires.
  const int64_t offset = int64_t{parts.tm_gmtoff} * kTicksPerSecond;
  const uint64_t limit = uint64_t{1} << 63;
  uint64_t utc;
  if (offset >= 0) {
    // Ticks below an eastern offset would land before 1601.
    if (local.ticks < static_cast<uint64_t>(offset)) return std::nullopt;
    utc = local.ticks - static_cast<uint64_t>(offset);
  } else {
    utc = local.ticks + static_cast<uint64_t>(-offset);
    if (utc >= limit) return std::nullopt;
  }
  return FileTime{static_cast<uint64_t>(utc)};
}

}  // namespace platform::posix
