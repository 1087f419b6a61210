// A small, deterministic ZIP writer: enough to build self-extracting packages
// and test fixtures for the archive reader, nothing more. No comments, one
// volume; ZIP64 records only when asked for.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace orvpack {

/// A DOS date and time as stored in a ZIP entry (local time, even seconds).
struct DosDateTime {
  uint16_t date = 0x2821;  // 2000-01-01
  uint16_t time = 0;
  friend bool operator==(const DosDateTime&, const DosDateTime&) = default;
};

/// Packs a calendar time into the DOS fields. Odd seconds are rounded down;
/// the year must lie in 1980..2107 for the result to mean anything.
DosDateTime ToDosDateTime(int year, int month /*1-12*/, int day, int hour, int minute,
                          int second);

struct ZipEntry {
  std::string name;             // the stored name bytes, exactly as given
  std::string data;             // the uncompressed contents
  uint16_t method = 8;          // 8 deflated, 0 stored; any other value: data written as given
  DosDateTime time;
  uint16_t flags = 0;           // general-purpose flags, stored as given (bit 0 = "encrypted")
  std::optional<uint32_t> crc;  // the stored CRC-32; the true one when unset (tests corrupt it)
};

/// An entry of these name bytes and contents, written with `method` and
/// stamped `time`; the other fields keep their defaults.
inline ZipEntry Entry(std::string name, std::string data, uint16_t method = 8,
                      DosDateTime time = {}) {
  ZipEntry e;
  e.name = std::move(name);
  e.data = std::move(data);
  e.method = method;
  e.time = time;
  return e;
}

/// A deflated entry stamped `time`.
inline ZipEntry Entry(std::string name, std::string data, DosDateTime time) {
  return Entry(std::move(name), std::move(data), 8, time);
}

struct ZipOptions {
  /// As `zip -A` leaves a stub+ZIP: stored offsets count from the first byte
  /// of `out`. Default: from the ZIP's own first byte.
  bool offsets_from_file_start = false;
  /// As `zip -fz` writes: version needed 45, every local header with its
  /// sizes in a ZIP64 extra field (0xFFFFFFFF in the header itself), the
  /// directory records as usual, and the ZIP64 end record and locator in
  /// front of an end record whose directory offset reads 0xFFFFFFFF.
  bool zip64 = false;
  /// Only the ZIP64 end record and locator, as zip writes them for more than
  /// 65,535 entries: the end record's counts then read 0xFFFF, the entries
  /// stay classic. Without either option a count past 65,535 is stored cut
  /// to 16 bits.
  bool zip64_end = false;
};

/// Appends a ZIP archive holding the entries, in order, to `out` (which may
/// already hold an executable stub). Deterministic: same input, same bytes.
/// Version needed 20, no archive comment, no extra fields unless ZIP64 is
/// asked for. Without it the caller keeps sizes and offsets below 4 GiB and
/// names below 64 KiB; see FitsClassicZip.
void AppendZip(std::string& out, const std::vector<ZipEntry>& entries,
               const ZipOptions& options = {});

/// True when the entries fit the classic (non-ZIP64) format, judged by their
/// uncompressed sizes with room for deflate's worst case.
bool FitsClassicZip(const std::vector<ZipEntry>& entries, uint64_t bytes_before = 0);

/// The raw deflate stream of data at the writer's fixed level.
std::string Deflate(const std::string& data);

/// The CRC-32 of data, as ZIP stores it.
uint32_t Crc32(const std::string& data);

}  // namespace orvpack
