/*
 * Finds where a package's appended ZIP archive ends and whether an Authenticode certificate table
 * follows it. ReadPackageTail reads the stub's PE headers through czarchive to get the security
 * directory, checks the 8-byte table header it names, and treats the table's offset as the end of
 * the archive data. It then scans backward from that point for the last end record, as the
 * installer's ZIP library would. The PackageTail it returns is the only input to DescribeSignature
 * and CheckPackageTail.
 */
#include "tools/signature.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "czarchive/peimage.h"
#include "platform/platform.h"

namespace orvpack {
namespace {

constexpr uint32_t kEndSignature = 0x06054b50;
constexpr uint64_t kEndRecordSize = 22;
/// How far back from the end of the file the installer's ZIP library looks
/// for the end record.
constexpr uint64_t kEndSearchReach = 0xFFFF;
constexpr size_t kSecurityDirectory = 4;
constexpr uint16_t kCertificateRevision2 = 0x0200;
constexpr uint16_t kCertificatePkcsSignedData = 0x0002;
/// A certificate table starts on an 8-byte boundary; signing tools pad the
/// file with zero bytes to reach it.
constexpr uint64_t kCertificateAlignment = 8;

// Builds the value from the highest byte down, so the first byte is least significant: bytes 50 4B
// 05 06 give 0x06054b50.
uint64_t LittleEndian(const unsigned char* p, int bytes) {
  uint64_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

// True only when the seek succeeds and exactly n bytes arrive; a short read near the end of the
// file counts as failure.
bool ReadAt(platform::File& file, uint64_t at, unsigned char* out, size_t n) {
  return file.Seek(static_cast<int64_t>(at), 0) && file.Read(out, n) == static_cast<int64_t>(n);
}

/// The security directory's file offset and size; {0, 0} when the file is no
/// PE program or has none.
std::pair<uint64_t, uint64_t> SecurityDirectory(platform::File& file) {
  const std::optional<czarchive::TPeHeaders> headers =
      czarchive::ReadPeHeaders([&file](uint64_t at, size_t n, std::string& out) {
        out.assign(n, '\0');
        return ReadAt(file, at, reinterpret_cast<unsigned char*>(out.data()), n);
      });
  // With index 4 out of range there is no security entry, and {0, 0} is returned just as for an
  // unsigned file.
  if (!headers || headers->directories.size() <= kSecurityDirectory) return {0, 0};
  // The security directory alone holds a file offset, not an address.
  const czarchive::TPeDataDirectory& security = headers->directories[kSecurityDirectory];
  return {security.address, security.size};
}

}  // namespace

std::optional<PackageTail> ReadPackageTail(std::string_view path) {
  std::unique_ptr<platform::File> file =
      platform::Current().fs->Open(path, platform::OpenMode::kReadShared);
  if (!file) return std::nullopt;
  PackageTail tail;
  const int64_t size = file->Size();
  if (size < 0) return std::nullopt;
  tail.file_size = static_cast<uint64_t>(size);

  // Where the archive's bytes end: before the signature, if there is one.
  uint64_t data_end = tail.file_size;
  auto [offset, length] = SecurityDirectory(*file);
  // A zero size means unsigned, whatever the offset says.
  if (length != 0) {
    unsigned char header[8];
    // The table must lie inside the file and start on an 8-byte boundary. Its own length field
    // must cover at least its 8-byte header and fit in the directory's size, with revision 2.0 and
    // PKCS signed data. Checking offset <= file_size before file_size - offset keeps that
    // subtraction from wrapping.
    const bool valid = length >= sizeof header && offset <= tail.file_size &&
                       length <= tail.file_size - offset &&
                       offset % kCertificateAlignment == 0 &&
                       ReadAt(*file, offset, header, sizeof header) &&
                       LittleEndian(header, 4) >= sizeof header &&
                       LittleEndian(header, 4) <= length &&
                       LittleEndian(header + 4, 2) == kCertificateRevision2 &&
                       LittleEndian(header + 6, 2) == kCertificatePkcsSignedData;
    if (valid && offset + length == tail.file_size) {
      tail.signed_package = true;
      tail.signature_offset = offset;
      tail.signature_size = length;
      data_end = offset;
    } else if (valid && offset + length < tail.file_size) {
      // Signed, and something was appended after the signature.
      tail.signed_package = true;
      tail.signature_offset = offset;
      tail.signature_size = length;
      // This covers bytes after the table; the loop below adds any gap between the archive and the
      // table.
      tail.stray_bytes = tail.file_size - (offset + length);
      data_end = offset;
    } else {
      // data_end stays at the file's end, so the archive is searched right up to the last byte.
      tail.broken_signature = true;
    }
  }

  // The last end record before that point, as the ZIP library finds it.
  const uint64_t reach = std::min<uint64_t>(data_end, kEndSearchReach + kEndRecordSize + 16 * 1024);
  std::vector<unsigned char> bytes(reach);
  // Fewer than 22 bytes before data_end cannot hold an end record.
  if (reach < kEndRecordSize || !ReadAt(*file, data_end - reach, bytes.data(), reach))
    return std::nullopt;
  // i starts at reach - 22, the last spot where a whole record fits (reach 100: first i = 78), and
  // walks down, so the first match is the last record.
  for (uint64_t i = reach - kEndRecordSize + 1; i-- > 0;) {
    if (LittleEndian(&bytes[i], 4) != kEndSignature) continue;
    tail.end_record = data_end - reach + i;
    tail.archive_end =
        std::min(data_end, tail.end_record + kEndRecordSize + LittleEndian(&bytes[i + 20], 2));
    uint64_t stray = data_end - tail.archive_end;
    // In a signed package, up to 7 zero bytes right before the table are alignment padding, not
    // stray data.
    if (tail.signed_package && stray < kCertificateAlignment &&
        std::all_of(bytes.end() - static_cast<std::ptrdiff_t>(stray), bytes.end(),
                    [](unsigned char c) { return c == 0; }))
      stray = 0;
    tail.stray_bytes += stray;
    return tail;
  }
  return std::nullopt;
}

std::string DescribeSignature(const PackageTail& tail) {
  if (!tail.signed_package) return "signature: none (the package is not signed)";
  // The size includes the table's 8-byte header: a 1500-byte payload is shown as 1508.
  return "signature: Authenticode, " + std::to_string(tail.signature_size) +
         " bytes after the archive";
}

void CheckPackageTail(const PackageTail& tail, Findings& findings) {
  if (tail.broken_signature)
    findings.push_back({Severity::kWarning, "signature",
                        "the stub's security directory names no Authenticode certificate table "
                        "at the end of the file"});
  if (tail.stray_bytes != 0)
    findings.push_back({Severity::kWarning, "package",
                        std::to_string(tail.stray_bytes) +
                            " bytes that are not a signature follow the archive; sign the "
                            "package as built, and add nothing after it"});
  // The distance counts the signature too: a 70008-byte table alone pushes the record past the
  // 65535-byte reach.
  if (tail.file_size - tail.end_record > kEndSearchReach)
    findings.push_back({Severity::kError, "package",
                        "the archive's end record lies " +
                            std::to_string(tail.file_size - tail.end_record) +
                            " bytes before the end of the file; the installer looks for it only "
                            "in the last 65535 bytes"});
}

}  // namespace orvpack
