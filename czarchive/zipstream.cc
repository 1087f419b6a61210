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
    uint64_t base = origin == ZLIB_FILEFUNC_SEEK_SET   ? 0
                    : origin == ZLIB_FILEFUNC_SEEK_CUR ? position_
                                                       : size_;
    // minizip computes positions in unsigned arithmetic, so a damaged
    // directory can ask for a position that wrapped around: refuse it. A
    // position past the end is allowed; reading there gives nothing.
    if (offset > UINT64_MAX - base) return false;
    position_ = base + offset;
    return true;
  }

  uint64_t Tell() const { return position_; }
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
  uint64_t position_ = 0;       // where minizip reads next
  uint64_t file_position_ = 0;  // where the file's own position stands
  Window windows_[2];
  Window* last_ = nullptr;  // the window used last
  uint64_t use_count_ = 0;
  bool failed_ = false;
};

BufferedStream* AsStream(voidpf stream) { return static_cast<BufferedStream*>(stream); }

voidpf ZCALLBACK OpenCallback(voidpf, const void* filename, int mode) {
  // The reader never writes: anything but an existing file opened for
  // reading is refused.
  if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ) return nullptr;
  std::unique_ptr<platform::File> file = platform::Current().fs->Open(
      static_cast<const char*>(filename), platform::OpenMode::ReadShared);
  if (!file) return nullptr;
  int64_t size = file->Size();
  if (size < 0) return nullptr;
  return new (std::nothrow) BufferedStream(std::move(file), static_cast<uint64_t>(size));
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
