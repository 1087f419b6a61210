/*
 * Reads a package's central directory with minizip into a PackageView, one PackageEntry per entry
 * in directory order, with UTF-8-flagged names turned into code page 932. Each entry also keeps
 * the library's directory position, so that ReadPackageEntry can later reopen the file on its own
 * handle and jump straight to that entry. Locate and SameEntryName compare names with a fold of
 * ASCII letters only. Every function opens its own handle and closes it through ZipCloser, so no
 * state is shared between calls.
 */
#include "tools/packageview.h"

#include <minizip/unzip.h>

#include "czarchive/cp932.h"
#include "czarchive/entrycheck.h"
#include "czarchive/zipstream.h"
#include "myutils/MyUtils.h"
#include "tools/textcodec.h"

namespace orvpack {
namespace {

// Names longer than this make Locate give -1 without any comparison.
constexpr size_t kLongestLookup = 255;  // the library refuses longer names

// Only 'a'-'z' change; every other byte, including the bytes of double-byte code-page-932
// characters, is compared as it stands.
char FoldAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

/// Closes the library's handle on every way out.
struct ZipCloser {
  unzFile zip;
  ~ZipCloser() {
    if (zip) unzClose(zip);
  }
};

}  // namespace

bool SameEntryName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  return true;
}

int PackageView::Locate(std::string_view name) const {
  // A name given with "\" matches an entry stored with "/", e.g. "docs\readme.txt" finds
  // "docs/readme.txt".
  std::string key = ToSlashes(name);
  if (key.size() > kLongestLookup) return -1;
  for (size_t i = 0; i < entries.size(); ++i)
    if (SameEntryName(entries[i].name, key)) return static_cast<int>(i);
  return -1;
}

bool ReadPackage(std::string_view path, PackageView& view, Findings& findings) {
  view.entries.clear();
  std::string core_path(path);
  ZipCloser zip{czarchive::OpenZip(core_path.c_str())};
  if (!zip.zip) {
    findings.push_back({Severity::kError, SjisToUtf8(path),
                        "cannot be opened as a package (no readable ZIP at its end)"});
    return false;
  }
  int step = unzGoToFirstFile(zip.zip);
  while (step == UNZ_OK) {
    unz_file_info info;
    char name[1024];
    // If this fails, the loop ends with step still UNZ_OK, so the check after the loop reports a
    // damaged directory.
    if (unzGetCurrentFileInfo(zip.zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) !=
        UNZ_OK)
      break;
    PackageEntry entry;
    // size_filename can exceed the buffer; the name is then cut to 1023 bytes.
    entry.name.assign(name, std::min<size_t>(info.size_filename, sizeof name - 1));
    if (info.flag & czarchive::kUtf8NameFlag) {
      entry.utf8_name = true;
      std::optional<std::string> converted = czarchive::NameInCodePage(entry.name, info.flag);
      entry.name_converts = converted.has_value();
      // With no code-page-932 form, the lenient conversion is used, and name_converts records the
      // loss.
      entry.name = converted ? *converted : czarchive::Utf8ToCp932Lenient(entry.name);
    }
    entry.method = static_cast<uint16_t>(info.compression_method);
    entry.flags = static_cast<uint16_t>(info.flag);
    // The high 16 bits of dosDate go first and the low 16 bits second.
    entry.time = {static_cast<uint16_t>(info.dosDate >> 16),
                  static_cast<uint16_t>(info.dosDate & 0xFFFF)};
    entry.size = info.uncompressed_size;
    unz64_file_pos position;
    // If the position cannot be taken, offset and number stay 0.
    if (unzGetFilePos64(zip.zip, &position) == UNZ_OK) {
      entry.directory_offset = position.pos_in_zip_directory;
      entry.number = position.num_of_file;
    }
    view.entries.push_back(std::move(entry));
    step = unzGoToNextFile(zip.zip);
  }
  // Entries read before the damage stay in view even though false is returned.
  if (step != UNZ_END_OF_LIST_OF_FILE) {
    findings.push_back({Severity::kError, SjisToUtf8(path),
                        "the package's directory is damaged after entry " +
                            std::to_string(view.entries.size())});
    return false;
  }
  return true;
}

bool ReadPackageEntry(std::string_view path, const PackageEntry& entry, std::string& contents) {
  std::string core_path(path);
  ZipCloser zip{czarchive::OpenZip(core_path.c_str())};
  unz64_file_pos position{entry.directory_offset, entry.number};
  // A null handle is tested first, so the jump is never tried without an open archive.
  if (!zip.zip || unzGoToFilePos64(zip.zip, &position) != UNZ_OK) return false;
  if (unzOpenCurrentFile(zip.zip) != UNZ_OK) return false;
  contents.clear();
  char buffer[16 * 1024];
  int n;
  while ((n = unzReadCurrentFile(zip.zip, buffer, sizeof buffer)) > 0) contents.append(buffer, n);
  // Closing reports a CRC mismatch, so it is checked even after a clean read.
  bool closed = unzCloseCurrentFile(zip.zip) == UNZ_OK;
  // n is 0 only when the read reached the end; a negative n means the entry's data could not be
  // read.
  return n == 0 && closed;
}

}  // namespace orvpack
