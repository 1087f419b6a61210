#include "tools/zipwriter.h"

#include <zlib.h>

namespace orvpack {
namespace {

constexpr uint16_t kVersionNeeded = 20;  // 2.0: deflate and folders
constexpr uint16_t kVersionMadeBy = 20;  // upper byte 0: MS-DOS attributes
constexpr uint16_t kVersionZip64 = 45;   // 4.5: ZIP64 fields
constexpr uint16_t kZip64ExtraSize = 20; // a local header's ZIP64 extra field
constexpr uint32_t kDosAttrDirectory = 0x10;
constexpr int kDeflateLevel = 6;
constexpr uint64_t kMax32 = 0xFFFFFFFFu;

void Put16(std::string& out, uint32_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>((v >> 8) & 0xFF));
}

void Put32(std::string& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

void Put64(std::string& out, uint64_t v) {
  Put32(out, static_cast<uint32_t>(v));
  Put32(out, static_cast<uint32_t>(v >> 32));
}

/// What the central directory needs to know about an entry already written.
struct WrittenEntry {
  const ZipEntry* entry;
  uint32_t crc;
  uint64_t compressed_size;
  uint64_t local_offset;
};

/// The fields a local header and its directory record share, from "version
/// needed" to "extra field length". A local header with ZIP64 fields stores
/// its sizes as 0xFFFFFFFF, and the extra field follows the name.
void PutSharedFields(std::string& out, const WrittenEntry& w, bool zip64, bool local) {
  const ZipEntry& e = *w.entry;
  const bool sizes_in_extra = zip64 && local;
  Put16(out, zip64 ? kVersionZip64 : kVersionNeeded);
  Put16(out, e.flags);
  Put16(out, e.method);
  Put16(out, e.time.time);
  Put16(out, e.time.date);
  Put32(out, w.crc);
  Put32(out, sizes_in_extra ? kMax32 : static_cast<uint32_t>(w.compressed_size));
  Put32(out, sizes_in_extra ? kMax32 : static_cast<uint32_t>(e.data.size()));
  Put16(out, static_cast<uint32_t>(e.name.size()));
  Put16(out, sizes_in_extra ? kZip64ExtraSize : 0);  // extra field length
}

/// The ZIP64 extra field of a local header: both sizes.
void PutZip64Extra(std::string& out, const WrittenEntry& w) {
  Put16(out, 0x0001);
  Put16(out, kZip64ExtraSize - 4);
  Put64(out, w.entry->data.size());
  Put64(out, w.compressed_size);
}

}  // namespace

DosDateTime ToDosDateTime(int year, int month, int day, int hour, int minute, int second) {
  DosDateTime t;
  t.date = static_cast<uint16_t>(((year - 1980) << 9) | (month << 5) | day);
  t.time = static_cast<uint16_t>((hour << 11) | (minute << 5) | (second / 2));
  return t;
}

std::string Deflate(const std::string& data) {
  z_stream z{};
  // Negative window bits: a raw stream, without the zlib header and trailer.
  deflateInit2(&z, kDeflateLevel, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&z, data.size()), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  // deflateBound guarantees room for the whole stream in one call.
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

uint32_t Crc32(const std::string& data) {
  return static_cast<uint32_t>(
      crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(data.data()),
            static_cast<uInt>(data.size())));
}

bool FitsClassicZip(const std::vector<ZipEntry>& entries, uint64_t bytes_before) {
  if (entries.size() > 0xFFFF) return false;
  uint64_t total = bytes_before;
  for (const ZipEntry& e : entries) {
    if (e.name.size() > 0xFFFF) return false;
    // Deflate's worst case adds 5 bytes per 16 KiB block and a few more.
    uint64_t stored = e.data.size() + e.data.size() / 16000 * 5 + 64;
    total += 30 + 46 + 2 * e.name.size() + stored;
  }
  return total + 22 <= kMax32;
}

void AppendZip(std::string& out, const std::vector<ZipEntry>& entries, const ZipOptions& options) {
  const size_t zip_start = out.size();
  const size_t base = options.offsets_from_file_start ? 0 : zip_start;
  const bool zip64 = options.zip64;
  const bool zip64_end = zip64 || options.zip64_end;

  std::vector<WrittenEntry> written;
  written.reserve(entries.size());
  for (const ZipEntry& e : entries) {
    std::string deflated;
    const std::string* payload = &e.data;
    if (e.method == 8) {
      deflated = Deflate(e.data);
      payload = &deflated;
    }
    WrittenEntry w{&e, e.crc ? *e.crc : Crc32(e.data), payload->size(), out.size() - base};
    Put32(out, 0x04034b50);
    PutSharedFields(out, w, zip64, true);
    out += e.name;
    if (zip64) PutZip64Extra(out, w);
    out += *payload;
    written.push_back(w);
  }

  const size_t directory_start = out.size();
  for (const WrittenEntry& w : written) {
    const ZipEntry& e = *w.entry;
    bool is_folder = !e.name.empty() && e.name.back() == '/';
    Put32(out, 0x02014b50);
    Put16(out, zip64 ? kVersionZip64 : kVersionMadeBy);
    PutSharedFields(out, w, zip64, false);
    Put16(out, 0);  // comment length
    Put16(out, 0);  // disk number start
    Put16(out, 0);  // internal attributes
    Put32(out, is_folder ? kDosAttrDirectory : 0);
    Put32(out, static_cast<uint32_t>(w.local_offset));
    out += e.name;
  }

  const uint64_t directory_size = out.size() - directory_start;
  const uint64_t directory_offset = directory_start - base;
  if (zip64_end) {
    const uint64_t record_offset = out.size() - base;
    Put32(out, 0x06064b50);  // ZIP64 end record
    Put64(out, 44);          // its size after this field
    Put16(out, kVersionZip64);
    Put16(out, kVersionZip64);
    Put32(out, 0);  // this disk
    Put32(out, 0);  // disk with the directory
    Put64(out, written.size());
    Put64(out, written.size());
    Put64(out, directory_size);
    Put64(out, directory_offset);
    Put32(out, 0x07064b50);  // ZIP64 end record locator
    Put32(out, 0);           // disk with the ZIP64 end record
    Put64(out, record_offset);
    Put32(out, 1);  // number of disks
  }
  // With ZIP64 end records, a count past 65,535 reads 0xFFFF ("see the
  // ZIP64 end record"); without them it is stored cut to 16 bits.
  const bool count_overflows = zip64_end && written.size() > 0xFFFF;
  Put32(out, 0x06054b50);
  Put16(out, 0);  // this disk
  Put16(out, 0);  // disk with the directory
  Put16(out, count_overflows ? 0xFFFF : static_cast<uint32_t>(written.size()));
  Put16(out, count_overflows ? 0xFFFF : static_cast<uint32_t>(written.size()));
  Put32(out, static_cast<uint32_t>(directory_size));
  // As zip -fz leaves it: the directory's offset only in the ZIP64 record.
  Put32(out, zip64 ? kMax32 : static_cast<uint32_t>(directory_offset));
  Put16(out, 0);  // comment length
}

}  // namespace orvpack
