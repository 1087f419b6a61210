#include "tools/dostime.h"

#include <cstdint>

namespace orvpack {
namespace {

constexpr int64_t kTicksPerSecond = 10'000'000;
constexpr int64_t kTicksPerMillisecond = 10'000;
constexpr int64_t kSecondsPerDay = 86'400;
// Days from 1601-01-01 to 1970-01-01.
constexpr int64_t kDaysTo1970 = 134'774;

/// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's method).
int64_t DaysFromCivil(int64_t y, int m, int d) {
  // Counting years from March puts February, and any leap day, at the end of the year; January
  // 2000 is counted in year 1999.
  y -= m <= 2;
  // Rounds down for negative years so each era is a whole 400-year cycle of 146097 days.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int& year, int& month, int& day) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  // January and February belong to the civil year after the March-based one.
  year = static_cast<int>(yoe + era * 400 + (month <= 2));
}

}  // namespace

platform::SystemTime CalendarOf(platform::FileTime time) {
  int64_t ticks = static_cast<int64_t>(time.ticks);
  // For example 116444736000000000 ticks are 11644473600 s, day 134774, minus kDaysTo1970 is day
  // 0, so 1970-01-01.
  int64_t seconds = ticks / kTicksPerSecond;
  platform::SystemTime t;
  CivilFromDays(seconds / kSecondsPerDay - kDaysTo1970, t.year, t.month, t.day);
  int64_t in_day = seconds % kSecondsPerDay;
  t.hour = static_cast<int>(in_day / 3600);
  t.minute = static_cast<int>(in_day / 60 % 60);
  t.second = static_cast<int>(in_day % 60);
  t.milliseconds = static_cast<int>(ticks % kTicksPerSecond / kTicksPerMillisecond);
  return t;
}

std::optional<platform::FileTime> FileTimeOf(const platform::SystemTime& c) {
  int64_t days = DaysFromCivil(c.year, c.month, c.day) + kDaysTo1970;
  int64_t seconds = days * kSecondsPerDay + c.hour * 3600 + c.minute * 60 + c.second;
  // Dates before 1601 give negative seconds; the fields themselves are not range-checked.
  if (seconds < 0) return std::nullopt;
  return platform::FileTime{static_cast<uint64_t>(seconds * kTicksPerSecond +
                                                  c.milliseconds * kTicksPerMillisecond)};
}

std::optional<platform::SystemTime> UtcToLocal(platform::FileTime utc) {
  platform::System& system = *platform::Current().system;
  // Guess the local time, see which UTC time the platform makes of it, and
  // shift the guess by the difference. The offset changes only at daylight
  // saving boundaries, so a second round settles it there.
  platform::SystemTime local = CalendarOf(utc);
  // At most three rounds; if none gives an exact match, the last guess is returned.
  for (int round = 0; round < 3; ++round) {
    std::optional<platform::FileTime> back = system.LocalToUtc(local);
    if (!back) return std::nullopt;
    if (back->ticks == utc.ticks) break;
    std::optional<platform::FileTime> guess = FileTimeOf(local);
    if (!guess) return std::nullopt;
    // In UTC+9, for example, the first guess (the UTC fields) maps back 9 h earlier than utc, so
    // the guess moves 9 h later and the next round matches.
    int64_t shifted = static_cast<int64_t>(guess->ticks) +
                      (static_cast<int64_t>(utc.ticks) - static_cast<int64_t>(back->ticks));
    if (shifted < 0) return std::nullopt;
    local = CalendarOf(platform::FileTime{static_cast<uint64_t>(shifted)});
  }
  return local;
}

std::optional<DosDateTime> DosTimeOf(platform::FileTime utc) {
  std::optional<platform::SystemTime> local = UtcToLocal(utc);
  // The range is tested on the local year; milliseconds are not passed on, so they are dropped.
  if (!local || local->year < 1980 || local->year > 2107) return std::nullopt;
  return ToDosDateTime(local->year, local->month, local->day, local->hour, local->minute,
                       local->second);
}

}  // namespace orvpack
