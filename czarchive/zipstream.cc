#include "czarchive/zipstream.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "platform/platform.h"

namespace czarchive {
namespace {

/// An archive file read through two windows. minizip asks for single bytes
/// while it walks the directory and for 16 KiB blocks of entry data, and
/// during extraction it goes back and forth between the directory entry and
/// the entry's data. One window follows each of the two places, so the walk
/// costs one system read per window rather than one per byte, and neither
/// place pushes the other out.
class BufferedStream {
 public:
  static constexpr size_t kWindowSize = 64 * 1024;
  static constexpr size_t kSmallRead = 8;

  BufferedStream(std::unique_ptr<platform::File> file, uint64_t size)
      : file_(std::move(file)), size_(size) {}

  /// From now on position 0 is the file's byte `base`: minizip sees the file
  /// as if the bytes in front of it were not there.
  void StartAt(uint64_t base) {
    base_ = base;
    position_ = base;
  }

  /// Copies up to n bytes from the current position; the count copied.
  size_t Read(void* out, size_t n) {
    // minizip walks the directory a few bytes at a time: those reads come
    // from the window used last, without looking for it.
    if (last_ && n <= kSmallRead && last_->Holds(position_) &&
        position_ - last_->start + n <= last_->length) {
      std::memcpy(out, last_->bytes.get() + (position_ - last_->start), n);
      position_ += n;
      return n;
    }
    auto* dest = static_cast<unsigned char*>(out);
    size_t done = 0;
    while (done < n && position_ < size_) {
      Window* window = WindowAt(position_);
      if (!window) break;
      size_t offset = static_cast<size_t>(position_ - window->start);
      size_t count = std::min(n - done, window->length - offset);
      std::memcpy(dest + done, window->bytes.get() + offset, count);
      done += count;
      position_ += count;
    }
    return done;
  }

  bool Seek(uint64_t offset, int origin) {
    uint64_t base = origin == ZLIB_FILEFUNC_SEEK_SET   ? base_
                    : origin == ZLIB_FILEFUNC_SEEK_CUR ? position_
                                                       : size_;
    // minizip computes positions in unsigned arithmetic, so a damaged
    // directory can ask for a position that wrapped around: refuse it. A
    // position past the end is allowed; reading there gives nothing.
    if (offset > UINT64_MAX - base) return false;
    position_ = base + offset;
    return true;
  }

  uint64_t Tell() const { return position_ - base_; }
  uint64_t size() const { return size_; }
  bool failed() const { return failed_; }

 private:
  struct Window {
    std::unique_ptr<unsigned char[]> bytes;
    uint64_t start = 0;
    size_t length = 0;
    uint64_t last_use = 0;
    bool Holds(uint64_t at) const { return at >= start && at - start < length; }
  };

  /// The window holding `at`, loading the one used least recently if
  /// neither does; null on a read error.
  Window* WindowAt(uint64_t at) {
    Window* chosen = nullptr;
    for (Window& w : windows_)
      if (w.Holds(at)) chosen = &w;
    if (!chosen) {
      chosen = windows_[0].last_use <= windows_[1].last_use ? &windows_[0] : &windows_[1];
      if (!Fill(*chosen, at)) return nullptr;
    }
    chosen->last_use = ++use_count_;
    last_ = chosen;
    return chosen;
  }

  bool Fill(Window& window, uint64_t at) {
    if (!window.bytes) {
      window.bytes.reset(new (std::nothrow) unsigned char[kWindowSize]);
      if (!window.bytes) return Fail();
    }
    window.length = 0;
    window.start = at;
    // Reading on from where the last fill ended needs no seek.
    if (at != file_position_ && !file_->Seek(static_cast<int64_t>(at), 0)) return Fail();
    file_position_ = at;
    while (window.length < kWindowSize) {
      int64_t got = file_->Read(window.bytes.get() + window.length, kWindowSize - window.length);
      if (got < 0) {
        file_position_ = UINT64_MAX;  // unknown after an error
        return Fail();
      }
      if (got == 0) break;
      window.length += static_cast<size_t>(got);
      file_position_ += static_cast<uint64_t>(got);
    }
    return window.length > 0;
  }

  bool Fail() {
    failed_ = true;
    return false;
  }

  std::unique_ptr<platform::File> file_;
  uint64_t size_;
  uint64_t base_ = 0;           // the file position minizip sees as 0
  uint64_t position_ = 0;       // where minizip reads next (a file position)
  uint64_t file_position_ = 0;  // where the file's own position stands
  Window windows_[2];
  Window* last_ = nullptr;  // the window used last
  uint64_t use_count_ = 0;
  bool failed_ = false;
};

BufferedStream* AsStream(voidpf stream) { return static_cast<BufferedStream*>(stream); }

constexpr uint32_t kEndSignature = 0x06054b50;
constexpr uint32_t kZip64EndSignature = 0x06064b50;
constexpr uint32_t kZip64LocatorSignature = 0x07064b50;
constexpr uint64_t kLocatorSize = 20;
constexpr uint64_t kZip64EndSize = 56;  // without extensible data
/// How far back from the end of the file minizip looks for the end record.
constexpr uint64_t kEndSearchReach = 0xFFFF;

uint64_t LittleEndian(const unsigned char* p, int bytes) {
  uint64_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

/// Reads `n` bytes at file position `at`; false when they are not all there.
bool ReadAt(BufferedStream& stream, uint64_t at, unsigned char* out, size_t n) {
  return stream.Seek(at, ZLIB_FILEFUNC_SEEK_SET) && stream.Read(out, n) == n;
}

/// The number of bytes in front of a ZIP64 archive whose stored offsets
/// count from the archive's own first byte (an archive appended unchanged to
/// an executable); 0 for every other file.
///
/// For the classic end record minizip works this number out itself, as the
/// end record's position minus the directory's stored offset and size. For
/// ZIP64 it does not: it seeks to the ZIP64 end record at the offset the
/// locator stores, which then points into the bytes in front. Here the same
/// reckoning is made with the ZIP64 end record's real position, found where
/// the format puts it: right before the locator, which sits right before the
/// end record.
uint64_t Zip64Prefix(BufferedStream& stream) {
  const uint64_t size = stream.size();
  // The end record minizip takes: the last signature within its reach.
  const uint64_t reach = std::min(size, kEndSearchReach);
  std::unique_ptr<unsigned char[]> tail(new (std::nothrow) unsigned char[reach]);
  if (reach < 4 || !tail || !ReadAt(stream, size - reach, tail.get(), reach)) return 0;
  uint64_t end = 0;
  bool found = false;
  for (uint64_t i = reach - 4 + 1; i-- > 0;) {
    if (LittleEndian(tail.get() + i, 4) == kEndSignature) {
      end = size - reach + i;
      found = true;
      break;
    }
  }
  if (!found || end < kLocatorSize + kZip64EndSize) return 0;

  // The locator: one disk, the ZIP64 end record on it.
  const uint64_t locator = end - kLocatorSize;
  unsigned char l[kLocatorSize];
  if (!ReadAt(stream, locator, l, sizeof l) || LittleEndian(l, 4) != kZip64LocatorSignature ||
      LittleEndian(l + 4, 4) != 0 || LittleEndian(l + 16, 4) != 1)
    return 0;
  const uint64_t stored = LittleEndian(l + 8, 8);

  // Offsets counted from the file's start: minizip finds the record itself.
  unsigned char record[kZip64EndSize];
  if (stored <= size - 4 && ReadAt(stream, stored, record, 4) &&
      LittleEndian(record, 4) == kZip64EndSignature)
    return 0;

  // The ZIP64 end record right before the locator (its extensible data, if
  // any, is not looked for: no writer in use adds it).
  const uint64_t at = locator - kZip64EndSize;
  if (!ReadAt(stream, at, record, sizeof record) ||
      LittleEndian(record, 4) != kZip64EndSignature ||
      LittleEndian(record + 4, 8) != kZip64EndSize - 12)
    return 0;
  const uint64_t directory_size = LittleEndian(record + 40, 8);
  const uint64_t directory_offset = LittleEndian(record + 48, 8);
  // Both the directory and the stored record position must agree on the
  // number of bytes in front; otherwise minizip is left to judge the file.
  if (directory_offset > at || directory_size > at - directory_offset) return 0;
  const uint64_t prefix = at - (directory_offset + directory_size);
  if (stored > at || at - stored != prefix) return 0;
  return prefix;
}

voidpf ZCALLBACK OpenCallback(voidpf, const void* filename, int mode) {
  // The reader never writes: anything but an existing file opened for
  // reading is refused.
  if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ) return nullptr;
  std::unique_ptr<platform::File> file = platform::Current().fs->Open(
      static_cast<const char*>(filename), platform::OpenMode::kReadShared);
  if (!file) return nullptr;
  int64_t size = file->Size();
  if (size < 0) return nullptr;
  auto* stream = new (std::nothrow) BufferedStream(std::move(file), static_cast<uint64_t>(size));
  if (stream) stream->StartAt(Zip64Prefix(*stream));
  return stream;
}

uLong ZCALLBACK ReadCallback(voidpf, voidpf stream, void* buffer, uLong size) {
  return static_cast<uLong>(AsStream(stream)->Read(buffer, size));
}

uLong ZCALLBACK WriteCallback(voidpf, voidpf, const void*, uLong) { return 0; }

ZPOS64_T ZCALLBACK TellCallback(voidpf, voidpf stream) { return AsStream(stream)->Tell(); }

long ZCALLBACK SeekCallback(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
  return AsStream(stream)->Seek(offset, origin) ? 0 : -1;
}

int ZCALLBACK CloseCallback(voidpf, voidpf stream) {
  delete AsStream(stream);
  return 0;
}

int ZCALLBACK ErrorCallback(voidpf, voidpf stream) { return AsStream(stream)->failed() ? 1 : 0; }

}  // namespace

unzFile OpenZip(const char* path) {
  zlib_filefunc64_def functions = {};
  functions.zopen64_file = OpenCallback;
  functions.zread_file = ReadCallback;
  functions.zwrite_file = WriteCallback;
  functions.ztell64_file = TellCallback;
  functions.zseek64_file = SeekCallback;
  functions.zclose_file = CloseCallback;
  functions.zerror_file = ErrorCallback;
  functions.opaque = nullptr;
  return unzOpen2_64(path, &functions);
}

}  // namespace czarchive
