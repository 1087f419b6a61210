/*
 * Checks the tick and calendar arithmetic against fixed dates, and the local-time conversions
 * against the platform's own LocalToUtc, so the tests hold in whatever time zone runs them.
 */
#include "tools/dostime.h"

#include <gtest/gtest.h>

namespace orvpack {
namespace {

bool SameCalendar(const platform::SystemTime& a, const platform::SystemTime& b) {
  return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour &&
         a.minute == b.minute && a.second == b.second && a.milliseconds == b.milliseconds;
}

TEST(DosTime, CalendarArithmetic) {
  struct Case {
    uint64_t ticks;
    platform::SystemTime calendar;
  } cases[] = {
      {0, {1601, 1, 1, 0, 0, 0, 0}},
      {116444736000000000ull, {1970, 1, 1, 0, 0, 0, 0}},
      {125911584000000000ull, {2000, 1, 1, 0, 0, 0, 0}},
      {125962560000000000ull + 863990010000ull, {2000, 2, 29, 23, 59, 59, 1}},  // a leap day
  };
  // Each case is checked both ways; the leap-day case adds 86,399.001 s to midnight of 2000-02-29,
  // giving 23:59:59.001.
  for (const Case& c : cases) {
    EXPECT_TRUE(SameCalendar(CalendarOf({c.ticks}), c.calendar)) << c.ticks;
    EXPECT_EQ(FileTimeOf(c.calendar)->ticks, c.ticks);
  }
  // The day before 1601 has no file time.
  EXPECT_FALSE(FileTimeOf({1600, 12, 31, 0, 0, 0, 0}));
}

TEST(DosTime, UtcToLocalUndoesThePlatformsConversion) {
  platform::System& system = *platform::Current().system;
  // Winter and summer, so a zone with daylight saving shows both offsets.
  for (platform::SystemTime local : {platform::SystemTime{2003, 1, 15, 8, 30, 20, 0},
                                     platform::SystemTime{2003, 7, 15, 23, 59, 58, 0},
                                     platform::SystemTime{2024, 2, 29, 0, 0, 0, 0}}) {
    // The platform turns each local time into UTC, and UtcToLocal must give back exactly the same
    // fields.
    std::optional<platform::FileTime> utc = system.LocalToUtc(local);
    ASSERT_TRUE(utc);
    std::optional<platform::SystemTime> back = UtcToLocal(*utc);
    ASSERT_TRUE(back);
    EXPECT_TRUE(SameCalendar(*back, local)) << local.year << "-" << local.month;
  }
}

TEST(DosTime, LocalTimeToTheEvenSecondWithinTheDosRange) {
  platform::System& system = *platform::Current().system;
  auto dos_of_local = [&](platform::SystemTime local) {
    return DosTimeOf(*system.LocalToUtc(local));
  };
  // 59.900 s rounds down to 58 s; 1980-01-01 00:00:00 is the smallest DOS value, date word 0x0021
  // (year 0, month 1, day 1) and time 0; local times just outside 1980-2107 give nullopt.
  EXPECT_EQ(dos_of_local({2010, 2, 28, 23, 59, 59, 900}), ToDosDateTime(2010, 2, 28, 23, 59, 58));
  EXPECT_EQ(dos_of_local({1980, 1, 1, 0, 0, 0, 0}), (DosDateTime{0x0021, 0}));
  EXPECT_FALSE(dos_of_local({1979, 12, 31, 23, 59, 58, 0}));
  EXPECT_FALSE(dos_of_local({2108, 1, 1, 0, 0, 0, 0}));
}

}  // namespace
}  // namespace orvpack
