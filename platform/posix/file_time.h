// FILETIME ticks (100 ns since 1601-01-01 UTC) against Unix times.
#pragma once

#include <time.h>

#include <cstdint>

#include "platform/platform.h"

namespace platform::posix {

/// Seconds from 1601-01-01 to 1970-01-01.
inline constexpr int64_t kUnixEpochSeconds = 11644473600;
inline constexpr int64_t kTicksPerSecond = 10000000;

/// The ticks of a Unix time; times before 1601 give 0. Exact for whole
/// hundreds of nanoseconds; finer parts are dropped.
inline FileTime ToFileTime(int64_t seconds, int64_t nanoseconds) {
  int64_t since_1601 = seconds + kUnixEpochSeconds;
  if (since_1601 < 0) return {0};
  return {static_cast<uint64_t>(since_1601) * kTicksPerSecond +
          static_cast<uint64_t>(nanoseconds / 100)};
}

/// The Unix time of a FILETIME, exactly (100 ns are a whole number of ns).
inline timespec ToTimespec(FileTime time) {
  timespec result{};
  result.tv_sec = static_cast<time_t>(static_cast<int64_t>(time.ticks / kTicksPerSecond) -
                                      kUnixEpochSeconds);
  result.tv_nsec = static_cast<long>(time.ticks % kTicksPerSecond) * 100;
  return result;
}

}  // namespace platform::posix
