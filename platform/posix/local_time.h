// Calendar times as FILETIME ticks, the way SystemTimeToFileTime and
// LocalFileTimeToFileTime compute them.
#pragma once

#include <optional>

#include "platform/platform.h"

namespace platform::posix {

/// SystemTimeToFileTime: the ticks of a calendar time, or nullopt unless the
/// year is 1601..30827, the month 1..12, the day within that month (leap
/// years counted), the hour below 24, minute and second below 60 and the
/// milliseconds below 1000.
std::optional<FileTime> CalendarToFileTime(const SystemTime& time);

/// LocalFileTimeToFileTime: takes off the time zone's offset from UTC as it
/// is now, not as it was at that date (daylight saving of the date is not
/// looked at, as Windows does). nullopt if the result would precede 1601.
std::optional<FileTime> LocalToUtcNow(FileTime local);

}  // namespace platform::posix
