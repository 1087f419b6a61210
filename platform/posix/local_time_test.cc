/*
 * Tests calendar validation and tick counts against known instants, then local-to-UTC conversion
 * under fixed TZ settings east and west of Greenwich.
 */
#include "platform/posix/local_time.h"

#include <time.h>

#include <gtest/gtest.h>

#include "platform/posix/scoped_env.h"
#include "platform/posix/system.h"

namespace platform::posix {
namespace {

/// Puts the process's time zone back once TZ is restored.
class ZoneGuard {
 public:
  // Declared before any ScopedEnv in a test, it is destroyed last. So tzset rereads TZ after its
  // old value is back, and later tests see the usual zone.
  ~ZoneGuard() { tzset(); }
};

// 1577836800 Unix seconds plus kUnixEpochSeconds gives 13222310400 seconds since 1601, times 10^7
// ticks.
constexpr uint64_t k2020 = 132223104000000000u;  // 2020-01-01 00:00:00 UTC

TEST(CalendarToFileTimeTest, ValidatesLikeSystemTimeToFileTime) {
  struct Case {
    SystemTime time;
    bool valid;
  };
  const Case cases[] = {
      {{1601, 1, 1, 0, 0, 0, 0}, true},
      {{30827, 12, 31, 23, 59, 59, 999}, true},
      {{2000, 2, 29, 0, 0, 0, 0}, true},   // divisible by 400
      {{2024, 2, 29, 0, 0, 0, 0}, true},
      {{1900, 2, 29, 0, 0, 0, 0}, false},  // divisible by 100
      {{2023, 2, 29, 0, 0, 0, 0}, false},
      {{2023, 4, 31, 0, 0, 0, 0}, false},
      {{2023, 12, 31, 0, 0, 0, 0}, true},
      {{1600, 12, 31, 0, 0, 0, 0}, false},
      {{30828, 1, 1, 0, 0, 0, 0}, false},
      {{2023, 0, 1, 0, 0, 0, 0}, false},
      {{2023, 13, 1, 0, 0, 0, 0}, false},
      {{2023, 1, 0, 0, 0, 0, 0}, false},
      {{2023, 1, 1, 24, 0, 0, 0}, false},
      {{2023, 1, 1, 0, 60, 0, 0}, false},
      {{2023, 1, 1, 0, 0, 60, 0}, false},
      {{2023, 1, 1, 0, 0, 0, 1000}, false},
      {{2023, 1, 1, -1, 0, 0, 0}, false},
  };
  // Streams every field so that a failing case shows which date it was.
  for (const Case& c : cases)
    EXPECT_EQ(CalendarToFileTime(c.time).has_value(), c.valid)
        << c.time.year << "-" << c.time.month << "-" << c.time.day << " " << c.time.hour << ":"
        << c.time.minute << ":" << c.time.second << "." << c.time.milliseconds;
}

TEST(CalendarToFileTimeTest, CountsFrom1601) {
  EXPECT_EQ(CalendarToFileTime({1601, 1, 1, 0, 0, 0, 0}), FileTime{0});
  EXPECT_EQ(CalendarToFileTime({1970, 1, 1, 0, 0, 0, 0}), FileTime{116444736000000000u});
  EXPECT_EQ(CalendarToFileTime({2020, 1, 1, 0, 0, 0, 0}), FileTime{k2020});
  EXPECT_EQ(CalendarToFileTime({2020, 3, 1, 12, 34, 56, 789}),
            FileTime{k2020 + ((31 + 29) * 86400ull + 12 * 3600 + 34 * 60 + 56) * 10000000 +
                     7890000});
  // The latest valid instant; its ticks stay below 2^63.
  EXPECT_EQ(CalendarToFileTime({30827, 12, 31, 23, 59, 59, 999}),
            FileTime{0x7FFF35F4F06C58F0u});
}

TEST(LocalToUtcTest, TakesOffTheZoneOffset) {
  ZoneGuard restore;
  // JST-9 is nine hours east of UTC, so 09:00 local is midnight UTC; the tzset call below makes
  // the new TZ take effect.
  ScopedEnv tz("TZ", "JST-9");
  tzset();
  PosixSystem system;
  EXPECT_EQ(system.LocalToUtc({2020, 1, 1, 9, 0, 0, 0}), FileTime{k2020});
  // 1000 milliseconds is no valid calendar time.
  EXPECT_EQ(system.LocalToUtc({2020, 1, 1, 9, 0, 0, 1000}), std::nullopt);
  // Before 1601 once moved to UTC.
  EXPECT_EQ(system.LocalToUtc({1601, 1, 1, 8, 59, 59, 0}), std::nullopt);

  // EST5 is five hours west, so 19:00 on the eve is midnight of 2020-01-01 UTC.
  ScopedEnv west("TZ", "EST5");
  tzset();
  EXPECT_EQ(system.LocalToUtc({2019, 12, 31, 19, 0, 0, 0}), FileTime{k2020});
}

}  // namespace
}  // namespace platform::posix
