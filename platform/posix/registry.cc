/*
 * Serves read-only registry calls from the Wine prefix's text files. OpenKey and QueryValue take
 * the one mutex. Resolve turns a handle into a hive and a folded path, and Load reads and parses
 * that hive's file again only when the file's path or stamp differs from the last read. Opened
 * keys live in opened_ under handles counted up from next_key_, while the two root handles are
 * resolved into caller storage. Values come back as stored, except texts, which are turned from
 * UTF-16LE into the ANSI code page.
 */
#include "platform/posix/registry.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>

#include "platform/posix/codec.h"
#include "platform/posix/fd.h"
#include "platform/posix/paths.h"

namespace platform::posix {
namespace {

/// Registry types whose data RegQueryValueExA converts to the ANSI code page.
bool IsTextType(uint32_t type) { return type == 1 || type == 2 || type == 7; }

// Reads from the current offset to end of file in 64 KiB chunks and retries reads cut short by a
// signal. Any other read error drops the whole text, so a half-read file is never parsed.
std::optional<std::string> ReadWhole(int fd) {
  std::string text;
  char buffer[1 << 16];
  for (;;) {
    ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::nullopt;
    if (got == 0) return text;
    text.append(buffer, static_cast<size_t>(got));
  }
}

}  // namespace

const RegistryHive* PosixRegistry::Load(Hive& hive) {
  const std::string path = WinePrefix() + "/" + hive.file_name;
  ScopedFd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat st;
  // A missing or unreadable file forgets what was read before, so deleting user.reg makes its keys
  // and values vanish instead of serving stale data.
  if (!fd.ok() || fstat(fd.get(), &st) != 0) {
    hive.keys.reset();
    hive.stamp.reset();
    return nullptr;
  }
  auto ns = [](const timespec& t) {
    return static_cast<uint64_t>(t.tv_sec) * 1000000000u + static_cast<uint64_t>(t.tv_nsec);
  };
  // A change in size, either time or the inode (another file put in its place) counts as a change
  // and causes a read.
  const FileStamp stamp = {static_cast<uint64_t>(st.st_size), ns(st.st_mtim), ns(st.st_ctim),
                           static_cast<uint64_t>(st.st_ino)};
  // The path is compared too, so a different WinePrefix() result reads the other file even when
  // its stamp happens to match.
  if (hive.path != path || hive.stamp != stamp) {
    // A read error stores nullopt, as does a text without the header. The stamp is still saved, so
    // the same broken file is not read again until it changes.
    std::optional<std::string> text = ReadWhole(fd.get());
    hive.keys = text ? ParseWineRegistry(*text) : std::nullopt;
    hive.path = path;
    hive.stamp = stamp;
  }
  return hive.keys ? &*hive.keys : nullptr;
}

const PosixRegistry::OpenedKey* PosixRegistry::Resolve(RegHandle key, OpenedKey& root_storage) {
  if (key == kHkeyCurrentUser || key == kHkeyLocalMachine) {
    // Roots are built in the caller's storage rather than in opened_, so they need no handle and
    // CloseKey has nothing to erase for them. The empty path is the hive root.
    root_storage = {key == kHkeyCurrentUser ? &user_ : &machine_, u""};
    return &root_storage;
  }
  auto found = opened_.find(key);
  return found == opened_.end() ? nullptr : &found->second;
}

RegKey PosixRegistry::OpenKey(RegHandle root, std::string_view subkey, uint32_t) {
  std::lock_guard<std::mutex> guard(lock_);
  OpenedKey root_storage;
  const OpenedKey* base = Resolve(root, root_storage);
  std::optional<std::u16string> name = AnsiToUtf16(subkey);
  if (!base || !name) return RegKey();

  // Empty components (doubled or trailing backslashes) are passed over.
  std::u16string path = base->path;
  const std::u16string folded = FoldRegistryName(*name);
  for (size_t start = 0; start <= folded.size();) {
    size_t end = std::min(folded.find(u'\\', start), folded.size());
    if (end > start) {
      if (!path.empty()) path += u'\\';
      path.append(folded, start, end - start);
    }
    start = end + 1;
  }
  const RegistryHive* hive = Load(*base->hive);
  // The key must exist in the file now. The handle only records the path, so a later query reads
  // the file again and may find the key gone.
  if (!hive || !hive->HasKey(path)) return RegKey();
  // Handles start at 0x1000 and only grow, so a closed handle is not handed out again.
  const RegHandle key = next_key_++;
  opened_[key] = {base->hive, std::move(path)};
  return RegKey(*this, key);
}

void PosixRegistry::CloseKey(RegHandle key) {
  std::lock_guard<std::mutex> guard(lock_);
  opened_.erase(key);
}

std::optional<std::string> PosixRegistry::QueryValue(RegHandle key, std::string_view name,
                                                     uint32_t* type) {
  std::lock_guard<std::mutex> guard(lock_);
  OpenedKey root_storage;
  const OpenedKey* opened = Resolve(key, root_storage);
  std::optional<std::u16string> wide_name = AnsiToUtf16(name);
  if (!opened || !wide_name) return std::nullopt;
  const RegistryHive* hive = Load(*opened->hive);
  const RegistryValue* value =
      hive ? hive->Find(opened->path, FoldRegistryName(*wide_name)) : nullptr;
  if (!value) return std::nullopt;
  if (type) *type = value->type;
  // Non-text types return their raw bytes. Text data are read as little-endian UTF-16 units, and
  // the division drops an odd trailing byte.
  if (!IsTextType(value->type)) return value->data;
  std::u16string text(value->data.size() / 2, u'\0');
  for (size_t k = 0; k < text.size(); ++k)
    text[k] = static_cast<char16_t>(static_cast<unsigned char>(value->data[2 * k]) |
                                    static_cast<unsigned char>(value->data[2 * k + 1]) << 8);
  // A text with no exact code-page-932 form is as good as missing, as in
  // the Windows backend: a folder it names could not be reached by a
  // code-page-932 name, and a '?' put in for a character would be a
  // wildcard in a path.
  return Utf16ToAnsi(text);
}

}  // namespace platform::posix
