// File times as a package stores them: the DOS date and time of the file's
// last write, in local time, to the even second.
#pragma once

#include <optional>

#include "platform/platform.h"
#include "tools/zipwriter.h"

namespace orvpack {

/// The calendar time (UTC) of a file time, milliseconds included.
platform::SystemTime CalendarOf(platform::FileTime time);
/// The file time of a calendar time read as UTC; nullopt before 1601.
std::optional<platform::FileTime> FileTimeOf(const platform::SystemTime& calendar);

/// The local calendar time of a UTC file time, found with the platform's
/// local-to-UTC conversion (the boundary offers only that direction). nullopt
/// when the platform cannot convert.
std::optional<platform::SystemTime> UtcToLocal(platform::FileTime utc);

/// The DOS date and time of a UTC file time: local time, odd seconds rounded
/// down. nullopt when the local time lies outside the DOS range (1980-2107).
std::optional<DosDateTime> DosTimeOf(platform::FileTime utc);

}  // namespace orvpack
