#include "tools/zipwriter.h"

#include <zlib.h>

namespace orvpack {
namespace {

constexpr uint16_t kVersionNeeded = 20;  // 2.0: deflate and folders
constexpr uint16_t kVersionMadeBy = 20;  // upper byte 0: MS-DOS attributes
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

/// What the central directory needs to know about an entry already written.
struct WrittenEntry {
  const ZipEntry* entry;
  uint32_t crc;
  uint32_t compressed_size;
  uint32_t local_offset;
};

/// The fields a local header and its directory record share, from "version
/// needed" to "extra field length".
void PutSharedFields(std::string& out, const WrittenEntry& w) {
  const ZipEntry& e = *w.entry;
  Put16(out, kVersionNeeded);
  Put16(out, e.flags);
  Put16(out, e.method);
  Put16(out, e.time.time);
  Put16(out, e.time.date);
  Put32(out, w.crc);
  Put32(out, w.compressed_size);
  Put32(out, static_cast<uint32_t>(e.data.size()));
  Put16(out, static_cast<uint32_t>(e.name.size()));
  Put16(out, 0);  // extra field length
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

  std::vector<WrittenEntry> written;
  written.reserve(entries.size());
  for (const ZipEntry& e : entries) {
    std::string deflated;
    const std::string* payload = &e.data;
    if (e.method == 8) {
      deflated = Deflate(e.data);
      payload = &deflated;
    }
    WrittenEntry w{&e, e.crc ? *e.crc : Crc32(e.data),
                   static_cast<uint32_t>(payload->size()),
                   static_cast<uint32_t>(out.size() - base)};
    Put32(out, 0x04034b50);
    PutSharedFields(out, w);
    out += e.name;
    out += *payload;
    written.push_back(w);
  }

  const size_t directory_start = out.size();
  for (const WrittenEntry& w : written) {
    const ZipEntry& e = *w.entry;
    bool is_folder = !e.name.empty() && e.name.back() == '/';
    Put32(out, 0x02014b50);
    Put16(out, kVersionMadeBy);
    PutSharedFields(out, w);
    Put16(out, 0);  // comment length
    Put16(out, 0);  // disk number start
    Put16(out, 0);  // internal attributes
    Put32(out, is_folder ? kDosAttrDirectory : 0);
    Put32(out, w.local_offset);
    out += e.name;
  }

  const size_t directory_size = out.size() - directory_start;
  Put32(out, 0x06054b50);
  Put16(out, 0);  // this disk
  Put16(out, 0);  // disk with the directory
  Put16(out, static_cast<uint32_t>(written.size()));
  Put16(out, static_cast<uint32_t>(written.size()));
  Put32(out, static_cast<uint32_t>(directory_size));
  Put32(out, static_cast<uint32_t>(directory_start - base));
  Put16(out, 0);  // comment length
}

}  // namespace orvpack
