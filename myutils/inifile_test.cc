// The ini engine on real files in a scratch folder: what reads return, the
// bytes writes leave, the kept text following changes made behind its back,
// failures, encodings, and that writes touch only the bytes they change.
#include "myutils/inifile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/testing/fakes.h"
#include "tests/scratch.h"

namespace {

namespace fs = std::filesystem;
using platform::File;
using platform::FileSystem;
using platform::Status;
using std::nullopt;

/// The services in use with another file system.
platform::Services WithFileSystem(FileSystem* fs) { return {fs, nullptr, nullptr, nullptr, nullptr}; }

class IniFileTest : public ::testing::Test {
 public:
  // Each test starts from files it made itself, not from texts kept by
  // earlier tests whose folders had other names.
  void SetUp() override { IniForgetFiles(); }
  void TearDown() override { IniForgetFiles(); }

  /// Gives the file a write time far from now, so that its stamp differs from
  /// any the engine took of it even when the size stayed and the change fell
  /// within one tick of the file system's clock.
  void MoveWriteTime(const std::string& rel) {
    fs::last_write_time(scratch.Native(rel), fs::file_time_type() + std::chrono::hours(24 * 365 * 40));
  }

  std::string Read(const std::string& rel, const char* section, const char* key, const char* def = "",
                   uint32_t size = 1000) {
    return IniReadString(scratch.Path(rel), section, key, def, size);
  }

  testing_support::ScratchDir scratch;
};

TEST_F(IniFileTest, ReadsWithTheCallsResults) {
  struct Case {
    const char* what;
    const char* content;  // nullptr: no file
    const char* section;
    const char* key;
    const char* def;
    uint32_t size;
    const char* result;
  };
  const Case cases[] = {
      {"a value", "[s]\r\nk=value\r\n", "s", "k", "def", 100, "value"},
      {"a value cut to size - 1", "[s]\r\nk=value\r\n", "s", "k", "", 4, "val"},
      {"size 1 holds only the NUL", "[s]\r\nk=value\r\n", "s", "k", "", 1, ""},
      {"size 0 holds nothing", "[s]\r\nk=value\r\n", "s", "k", "def", 0, ""},
      {"an empty value, not the default", "[s]\r\nk=\r\n", "s", "k", "def", 100, ""},
      {"a missing key gives the default without trailing spaces", "[s]\r\nk=v\r\n", "s", "x", "def  ", 100, "def"},
      {"only spaces are cut from the default", "[s]\r\nk=v\r\n", "s", "x", " d \t", 100, " d \t"},
      {"the default is cut to size - 1", "[s]\r\nk=v\r\n", "s", "x", "default", 4, "def"},
      {"a missing section gives the default", "[s]\r\nk=v\r\n", "t", "k", "def", 100, "def"},
      {"a missing file gives the default", nullptr, "s", "k", "def ", 100, "def"},
      {"an empty file gives the default", "", "s", "k", "def", 100, "def"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(scratch.Native("a.ini"));
    if (c.content) scratch.Write("a.ini", c.content);
    EXPECT_EQ(Read("a.ini", c.section, c.key, c.def, c.size), c.result);
  }
  EXPECT_EQ(IniReadString("", "s", "k", "def", 100), "def") << "an empty path is a missing file";
}

TEST_F(IniFileTest, ReadsIntegersAsTheCallDoes) {
  struct Case {
    const char* value;  // nullptr: no such key
    int32_t def;
    int32_t result;
  };
  const Case cases[] = {
      {"1", 7, 1},
      {"+1", 7, 1},
      {"-1", 7, -1},
      {"4294967296", -1, 0},  // wraps modulo 2^32
      {"4294967297", 7, 1},
      {"-4294967297", 7, -1},
      {"2147483648", 7, INT32_MIN},
      {"42A94967297", 7, 42},  // stops at the first non-digit
      {"B4294967297", 7, 0},   // no digit first: 0, not the default
      {"+-5", 7, 0},
      {"-", 7, 0},
      {"\"12\"", 7, 12},       // the quotes go first
      {"\" 7\"", 1, 7},        // blanks before the digits are skipped
      {"0x1F", 7, 31},         // prefixes of the platform's parser
      {"-0x10", 7, -16},
      {"0X10", 7, 0},          // only the lower-case prefix
      {"0o17", 7, 15},
      {"0b101", 7, 5},
      {"010", 7, 10},          // a leading zero is no octal prefix
      {"12345678901234567890123456789012", 7, 1849262357},  // only the first 29 bytes count
      {"", 7, 7},              // an empty value gives the default
      {nullptr, 7, 7},
      {nullptr, -3, -3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "(missing)");
    scratch.Write("n.ini", c.value ? std::string("[s]\r\nk=") + c.value + "\r\n" : "[s]\r\n");
    EXPECT_EQ(IniReadInt(scratch.Path("n.ini"), "s", "k", c.def), c.result);
  }
}

/// One write: a null key deletes the section, a null value the key.
struct Op {
  const char* section;
  const char* key;
  const char* value;
};

bool Apply(const std::string& path, const Op& op) {
  std::optional<std::string_view> key, value;
  if (op.key) key = op.key;
  if (op.value) value = op.value;
  return IniWriteString(path, op.section, key, value);
}

TEST_F(IniFileTest, WritesLeaveTheseBytes) {
  struct Case {
    const char* what;
    const char* before;  // nullptr: no file
    std::vector<Op> ops;
    const char* after;   // "<missing>": no file
  };
  const Case cases[] = {
      {"a new file", nullptr, {{"App", "key", "string"}}, "[App]\r\nkey=string\r\n"},
      {"keys appended one by one", nullptr, {{"s", "item0", "a"}, {"s", "item1", "b"}, {"s", "item2", "c"}},
       "[s]\r\nitem0=a\r\nitem1=b\r\nitem2=c\r\n"},
      {"a section appended", "[a]\r\nx=1\r\n", {{"b", "k", "v"}}, "[a]\r\nx=1\r\n[b]\r\nk=v\r\n"},
      {"a section appended after a missing line end", "[a]\r\nx=1", {{"b", "k", "v"}},
       "[a]\r\nx=1\r\n[b]\r\nk=v\r\n"},
      {"a key inserted before the next section", "[a]\r\nx=1\r\n[b]\r\ny=2\r\n", {{"A", "z", "3"}},
       "[a]\r\nx=1\r\nz=3\r\n[b]\r\ny=2\r\n"},
      {"a value replaced in place", "[Sec]\r\nKey=old\r\n[t]\r\n", {{"sec", "key", "new"}},
       "[Sec]\r\nKey=new\r\n[t]\r\n"},
      {"a shorter value: the file is cut", "[a]\r\nx=long value\r\n[b]\r\ny=2\r\n", {{"a", "x", "s"}},
       "[a]\r\nx=s\r\n[b]\r\ny=2\r\n"},
      {"a key deleted", "[s]\r\na=1\r\nb=2\r\n", {{"s", "a", nullptr}}, "[s]\r\nb=2\r\n"},
      {"a section deleted", "x\r\n[a]\r\nx=1\r\n[b]\r\ny=2\r\n", {{"a", nullptr, nullptr}}, "x\r\n[b]\r\ny=2\r\n"},
      {"the last key deleted", "[s]\r\na=1\r\n", {{"s", "a", nullptr}}, "[s]\r\n"},
      {"a key deleted in a missing file", nullptr, {{"s", "a", nullptr}}, "<missing>"},
      {"a section deleted in a missing file", nullptr, {{"s", nullptr, nullptr}}, "<missing>"},
      {"a mixed sequence", "; head\r\n[a]\r\nx=1\r\n",
       {{"b", "y", "2"}, {"a", "x", "10"}, {"a", "w", "3"}, {"b", "y", nullptr}, {"c", "z", "4"}, {"a", nullptr, nullptr}},
       "; head\r\n[b]\r\n[c]\r\nz=4\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(scratch.Native("w.ini"));
    if (c.before) scratch.Write("w.ini", c.before);
    for (const Op& op : c.ops) EXPECT_TRUE(Apply(scratch.Path("w.ini"), op));
    EXPECT_EQ(scratch.Read("w.ini"), c.after);
  }
}

TEST_F(IniFileTest, WritesFailWithoutAFolderOrAPath) {
  EXPECT_FALSE(IniWriteString(scratch.Path("missing\\w.ini"), "s", "k", "v"));
  EXPECT_FALSE(IniWriteString("", "s", "k", "v"));
}

TEST_F(IniFileTest, SeesChangesMadeBehindItsBack) {
  struct Case {
    const char* what;
    void (*change)(IniFileTest&);
    const char* result;
  };
  const Case cases[] = {
      {"a change of size", [](IniFileTest& t) { t.scratch.Write("c.ini", "[s]\r\nk=22\r\n"); }, "22"},
      {"a change that keeps the size",
       [](IniFileTest& t) {
         t.scratch.Write("c.ini", "[s]\r\nk=2\r\n");
         t.MoveWriteTime("c.ini");
       },
       "2"},
      {"the file replaced by another",
       [](IniFileTest& t) {
         t.scratch.Write("other.ini", "[s]\r\nk=3\r\n");
         fs::rename(t.scratch.Native("other.ini"), t.scratch.Native("c.ini"));
       },
       "3"},
      {"the file deleted", [](IniFileTest& t) { fs::remove(t.scratch.Native("c.ini")); }, "gone"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    scratch.Write("c.ini", "[s]\r\nk=1\r\n");
    ASSERT_EQ(Read("c.ini", "s", "k", "gone"), "1");
    c.change(*this);
    EXPECT_EQ(Read("c.ini", "s", "k", "gone"), c.result);
  }
}

TEST_F(IniFileTest, WritesIntoTheFileAsItIsNow) {
  scratch.Write("c.ini", "[s]\r\na=1\r\n");
  ASSERT_EQ(Read("c.ini", "s", "a"), "1");
  scratch.Write("c.ini", "[s]\r\nb=2\r\n");
  MoveWriteTime("c.ini");
  EXPECT_TRUE(IniWriteString(scratch.Path("c.ini"), "s", "c", "3"));
  EXPECT_EQ(scratch.Read("c.ini"), "[s]\r\nb=2\r\nc=3\r\n");

  // And the engine's own write is what it reads next, while others' are seen.
  EXPECT_EQ(Read("c.ini", "s", "c"), "3");
  scratch.Write("c.ini", "[s]\r\nc=4\r\n");
  EXPECT_EQ(Read("c.ini", "s", "c"), "4");
}

TEST_F(IniFileTest, AFailedWriteLeavesNoWrongText) {
  using platform::testing::FaultyFileSystem;
  using platform::testing::Op;
  struct Case {
    const char* what;
    Op op;
    Status status;
  };
  const Case cases[] = {
      {"the write fails", Op::kWrite, Status::kDiskFull},
      {"the file cannot be opened", Op::kOpen, Status::kAccessDenied},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = scratch.Path("f.ini");
    scratch.Write("f.ini", "[s]\r\na=1\r\n");
    ASSERT_EQ(Read("f.ini", "s", "a"), "1");  // the text is kept from here on

    FaultyFileSystem faulty(platform::Current().fs);
    faulty.Fail(c.op, path, c.status, 1);
    platform::ScopedServices use(WithFileSystem(&faulty));
    EXPECT_FALSE(IniWriteString(path, "s", "a", "2"));
    EXPECT_EQ(scratch.Read("f.ini"), "[s]\r\na=1\r\n");
    EXPECT_EQ(Read("f.ini", "s", "a"), "1");

    EXPECT_TRUE(IniWriteString(path, "s", "b", "3"));
    EXPECT_EQ(scratch.Read("f.ini"), "[s]\r\na=1\r\nb=3\r\n");
  }
}

/// The bytes of a UTF-16LE file: the byte-order mark, then the text.
std::string Utf16File(std::u16string_view text) {
  std::string bytes = "\xFF\xFE";
  for (char16_t c : text) {
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>(c >> 8);
  }
  return bytes;
}

TEST_F(IniFileTest, KeepsAUtf16FileInUtf16) {
  scratch.Write("u.ini", Utf16File(u"[s]\r\nk=値\r\n"));
  EXPECT_EQ(Read("u.ini", "s", "k"), "\x92\x6c");  // 値

  EXPECT_TRUE(IniWriteString(scratch.Path("u.ini"), "s", "j", "\x90\xdd\x92\xe8"));  // 設定
  EXPECT_EQ(scratch.Read("u.ini"), Utf16File(u"[s]\r\nk=値\r\nj=設定\r\n"));
  EXPECT_TRUE(IniWriteString(scratch.Path("u.ini"), "s", "k", nullopt));
  EXPECT_EQ(scratch.Read("u.ini"), Utf16File(u"[s]\r\nj=設定\r\n"));
}

TEST_F(IniFileTest, KnowsNoOtherByteOrderMark) {
  // UTF-8's mark is read as text of the first line, which then opens nothing.
  scratch.Write("b.ini", "\xEF\xBB\xBF[s]\r\nk=v\r\n");
  EXPECT_EQ(Read("b.ini", "s", "k", "def"), "def");
  EXPECT_TRUE(IniWriteString(scratch.Path("b.ini"), "s", "k", "w"));
  EXPECT_EQ(scratch.Read("b.ini"), "\xEF\xBB\xBF[s]\r\nk=v\r\n[s]\r\nk=w\r\n");

  // UTF-16BE's mark is just two bytes of an ANSI file.
  scratch.Write("be.ini", "\xFE\xFF\r\n[s]\r\nk=v\r\n");
  EXPECT_EQ(Read("be.ini", "s", "k"), "v");
}

/// Passes every call to the real file system, noting each open and each
/// write (as "offset+count") made through the files it opened.
class RecordingFileSystem : public FileSystem {
 public:
  explicit RecordingFileSystem(FileSystem* inner) : inner_(inner) {}
  int opens = 0;
  std::vector<std::string> writes;

  std::unique_ptr<File> Open(std::string_view path, platform::OpenMode mode, Status* status) override {
    ++opens;
    std::unique_ptr<File> file = inner_->Open(path, mode, status);
    return file ? std::make_unique<RecordedFile>(std::move(file), writes) : nullptr;
  }
  std::optional<uint32_t> Attributes(std::string_view path) override { return inner_->Attributes(path); }
  Status SetAttributes(std::string_view path, uint32_t a) override { return inner_->SetAttributes(path, a); }
  Status MakeDirectory(std::string_view path) override { return inner_->MakeDirectory(path); }
  Status RemoveEmptyDirectory(std::string_view path) override { return inner_->RemoveEmptyDirectory(path); }
  Status Unlink(std::string_view path) override { return inner_->Unlink(path); }
  Status Copy(std::string_view from, std::string_view to, bool fail_if_exists) override {
    return inner_->Copy(from, to, fail_if_exists);
  }
  Status Rename(std::string_view from, std::string_view to) override { return inner_->Rename(from, to); }
  bool ProbeFile(std::string_view path) override { return inner_->ProbeFile(path); }
  std::optional<platform::FileStamp> Stamp(std::string_view path) override { return inner_->Stamp(path); }
  bool ListDirectory(std::string_view path, const std::function<void(const platform::DirEntry&)>& visit) override {
    return inner_->ListDirectory(path, visit);
  }

 private:
  class RecordedFile : public File {
   public:
    RecordedFile(std::unique_ptr<File> inner, std::vector<std::string>& writes)
        : inner_(std::move(inner)), writes_(writes) {}
    int64_t Read(void* buffer, size_t n) override { return inner_->Read(buffer, n); }
    bool Write(const void* buffer, size_t n) override {
      writes_.push_back(std::to_string(inner_->Tell()) + "+" + std::to_string(n));
      return inner_->Write(buffer, n);
    }
    bool Seek(int64_t offset, int origin) override { return inner_->Seek(offset, origin); }
    int64_t Tell() override { return inner_->Tell(); }
    int64_t Size() override { return inner_->Size(); }
    bool Truncate() override { return inner_->Truncate(); }
    bool GetTimes(platform::FileTime* c, platform::FileTime* a, platform::FileTime* w) override {
      return inner_->GetTimes(c, a, w);
    }
    bool SetTimes(const platform::FileTime* c, const platform::FileTime* a, const platform::FileTime* w) override {
      return inner_->SetTimes(c, a, w);
    }
    std::optional<platform::FileStamp> Stamp() override { return inner_->Stamp(); }

   private:
    std::unique_ptr<File> inner_;
    std::vector<std::string>& writes_;
  };

  FileSystem* inner_;
};

TEST_F(IniFileTest, WritesOnlyTheBytesThatChanged) {
  const std::string path = scratch.Path("r.ini");
  scratch.Write("r.ini", "[a]\r\nx=1\r\n[b]\r\ny=2\r\n");  // 20 bytes
  RecordingFileSystem recorder(platform::Current().fs);
  platform::ScopedServices use(WithFileSystem(&recorder));

  ASSERT_TRUE(IniWriteString(path, "b", "z", "3"));  // appended at the end
  ASSERT_TRUE(IniWriteString(path, "a", "x", "9"));  // the same length, in place
  ASSERT_TRUE(IniWriteString(path, "a", "x", "9"));  // no change: no write
  ASSERT_TRUE(IniWriteString(path, "c", "k", "v"));  // a section appended
  ASSERT_TRUE(IniWriteString(path, "a", "w", "4"));  // inserted: the tail from there
  EXPECT_EQ(recorder.writes, (std::vector<std::string>{"20+5", "7+1", "25+10", "10+30"}));
  EXPECT_EQ(scratch.Read("r.ini"), "[a]\r\nx=9\r\nw=4\r\n[b]\r\ny=2\r\nz=3\r\n[c]\r\nk=v\r\n");
}

TEST_F(IniFileTest, ReadsAndAppendsWithoutGoingThroughTheFileAgain) {
  const std::string path = scratch.Path("n.ini");
  RecordingFileSystem recorder(platform::Current().fs);
  platform::ScopedServices use(WithFileSystem(&recorder));

  constexpr int kKeys = 200;
  for (int i = 0; i < kKeys; ++i)
    ASSERT_TRUE(IniWriteString(path, "items", "item" + std::to_string(i), "value"));
  // Each write opened the file once and wrote its own line only.
  EXPECT_EQ(recorder.opens, kKeys);
  size_t written = 0;
  for (const std::string& w : recorder.writes) written += std::stoul(w.substr(w.find('+') + 1));
  EXPECT_EQ(written, scratch.Read("n.ini").size());

  recorder.opens = 0;
  for (int i = 0; i < kKeys; ++i)
    ASSERT_EQ(IniReadString(path, "items", "item" + std::to_string(i), "", 100), "value");
  EXPECT_EQ(recorder.opens, 0) << "the kept text serves every read";
}

}  // namespace
