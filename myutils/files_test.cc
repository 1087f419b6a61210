// Files and folders on a real scratch folder through the platform's file
// system, wrapped so that chosen operations fail and every call is recorded.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "myutils/MyUtils.h"
#include "platform/testing/fakes.h"
#include "tests/scratch.h"

namespace {

using platform::Status;
using platform::testing::FaultyFileSystem;
using platform::testing::Op;
using Calls = std::vector<std::string>;

// 表 and 能 end in the backslash byte in code page 932; the scratch folder's
// native side names them in UTF-8.
#define HYO "\x95\x5c"
#define NOU "\x94\x5c"
#define HYO_UTF8 "\xe8\xa1\xa8"
#define NOU_UTF8 "\xe8\x83\xbd"

/// A scratch folder and the real file system behind a wrapper that fails
/// chosen operations and records every call, in use while the rig lives.
struct Rig {
  /// The calls made so far, with the scratch folder cut from their paths.
  Calls Made() const {
    const std::string root = scratch.Path();
    Calls made;
    for (std::string call : fs.calls) {
      if (size_t at = call.find(root); at != std::string::npos) call.erase(at, root.size());
      made.push_back(call);
    }
    return made;
  }
  bool Exists(const std::string& rel) const { return std::filesystem::exists(scratch.Native(rel)); }
  bool IsFolder(const std::string& rel) const {
    return std::filesystem::is_directory(scratch.Native(rel));
  }

  testing_support::ScratchDir scratch;
  FaultyFileSystem fs{platform::RealServices().fs};
  platform::ScopedServices services{{&fs, nullptr, nullptr, nullptr, nullptr}};
};

TEST(FilesTest, ProbesTellFilesFromFolders) {
  Rig rig;
  rig.scratch.Write("f", "x");
  std::filesystem::create_directory(rig.scratch.Native(HYO_UTF8));
  struct Case {
    std::string rel;
    bool file, folder;
  } cases[] = {
      {"f", true, false},
      {HYO, false, true},
      {"missing", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FileExistsAt(rig.scratch.Path(c.rel)), c.file) << c.rel;
    EXPECT_EQ(IsDirectory(rig.scratch.Path(c.rel)), c.folder) << c.rel;
  }
}

TEST(FilesTest, MakeDirMakesOneFolder) {
  Rig rig;
  rig.scratch.Write("f", "x");
  EXPECT_TRUE(MakeDir(rig.scratch.Path("d")));
  EXPECT_TRUE(rig.IsFolder("d"));
  EXPECT_FALSE(MakeDir(rig.scratch.Path("d")));        // already there
  EXPECT_FALSE(MakeDir(rig.scratch.Path("f")));        // a file of that name
  EXPECT_FALSE(MakeDir(rig.scratch.Path("no/d")));     // no parent
  EXPECT_FALSE(rig.Exists("no"));
}

TEST(FilesTest, MakeDirTreeMakesMissingFoldersFromTheTopDown) {
  struct Case {
    std::vector<std::string> existing;  // native, relative
    std::string rel;                    // as the core names it
    Calls made;
    std::string check;  // native folder that must exist afterwards
  } cases[] = {
      {{}, "a\\b\\c", {"MakeDirectory a", "MakeDirectory a\\b", "MakeDirectory a\\b\\c"}, "a/b/c"},
      {{}, "a\\b\\c\\", {"MakeDirectory a", "MakeDirectory a\\b", "MakeDirectory a\\b\\c"}, "a/b/c"},
      {{"a"}, "a\\b", {"MakeDirectory a\\b"}, "a/b"},
      {{"a/b"}, "a\\b", {}, "a/b"},
      // The 0x5C inside 表 and 能 separates nothing.
      {{}, HYO "\\" NOU, {"MakeDirectory " HYO, "MakeDirectory " HYO "\\" NOU},
       HYO_UTF8 "/" NOU_UTF8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rel);
    Rig rig;
    for (const std::string& dir : c.existing) std::filesystem::create_directories(rig.scratch.Native(dir));

    EXPECT_TRUE(MakeDirTree(rig.scratch.Path() + c.rel));
    EXPECT_EQ(rig.Made(), c.made);
    EXPECT_TRUE(rig.IsFolder(c.check));
  }
}

TEST(FilesTest, MakeDirTreeStopsWithoutMakingAnything) {
  Rig rig;
  // A drive, a short name, nothing at all, and a path ending in two
  // separators (its own parent once one is stripped).
  for (std::string path : {std::string("C:\\"), std::string("C:"), std::string("ab"),
                           std::string(""), rig.scratch.Path("x//")}) {
    EXPECT_TRUE(MakeDirTree(path)) << path;
  }
  EXPECT_EQ(rig.Made(), Calls{});
  EXPECT_FALSE(rig.Exists("x"));
}

TEST(FilesTest, MakeDirTreeFailsAtAFileInTheWay) {
  Rig rig;
  rig.scratch.Write("a/b", "file");
  EXPECT_FALSE(MakeDirTree(rig.scratch.Path("a/b/c")));
  EXPECT_EQ(rig.Made(), Calls{"MakeDirectory a\\b"});
  EXPECT_EQ(rig.scratch.Read("a/b"), "file");
}

TEST(FilesTest, MakeDirTreeKeepsTheUpperFoldersWhenALowerOneFails) {
  Rig rig;
  rig.fs.Fail(Op::kMakeDirectory, rig.scratch.Path("a/b"));
  EXPECT_FALSE(MakeDirTree(rig.scratch.Path("a/b/c/d")));
  // Nothing below the failure is tried.
  EXPECT_EQ(rig.Made(), (Calls{"MakeDirectory a", "MakeDirectory a\\b"}));
  EXPECT_TRUE(rig.IsFolder("a"));
  EXPECT_FALSE(rig.Exists("a/b"));
}

/// DeleteFileAny and RemoveDirAny share one rule: retry once, after clearing
/// the attributes, when and only when access was denied.
struct RemovalKind {
  const char* name;
  bool (*remove)(std::string_view);
  Op op;
  const char* call;
  void (*make)(const testing_support::ScratchDir&, const std::string& rel);
};

const RemovalKind kRemovals[] = {
    {"file", DeleteFileAny, Op::kUnlink, "Unlink",
     [](const testing_support::ScratchDir& s, const std::string& rel) { s.Write(rel, "x"); }},
    {"folder", RemoveDirAny, Op::kRemoveEmptyDirectory, "RemoveEmptyDirectory",
     [](const testing_support::ScratchDir& s, const std::string& rel) {
       std::filesystem::create_directory(s.Native(rel));
     }},
};

TEST(FilesTest, RemovalRetriesOnlyAfterAccessDenied) {
  struct Case {
    const char* what;
    bool exists;
    bool read_only;
    std::optional<Status> fault;
    int fault_times;
    bool removed;
    bool retried;
  } cases[] = {
      {"plain", true, false, std::nullopt, 0, true, false},
      {"read-only", true, true, std::nullopt, 0, true, true},
      {"denied once", true, false, Status::kAccessDenied, 1, true, true},
      {"always denied (locked)", true, false, Status::kAccessDenied, -1, false, true},
      {"other failure", true, false, Status::kFailed, 1, false, false},
      {"missing", false, false, std::nullopt, 0, false, false},
  };
  for (const RemovalKind& kind : kRemovals) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(kind.name) + ", " + c.what);
      Rig rig;
      const std::string path = rig.scratch.Path("it");
      if (c.exists) kind.make(rig.scratch, "it");
      if (c.read_only) {
        ASSERT_EQ(rig.fs.SetAttributes(path, platform::kAttrReadOnly), Status::kOk);
      }
      if (c.fault) rig.fs.Fail(kind.op, path, *c.fault, c.fault_times);
      rig.fs.calls.clear();

      EXPECT_EQ(kind.remove(path), c.removed);
      Calls expected = {std::string(kind.call) + " it"};
      if (c.retried) expected.insert(expected.end(), {"SetAttributes it", expected.front()});
      EXPECT_EQ(rig.Made(), expected);
      EXPECT_EQ(rig.Exists("it"), c.exists && !c.removed);
    }
  }
}

TEST(FilesTest, RemoveDirAnyLeavesAFolderThatIsNotEmpty) {
  Rig rig;
  rig.scratch.Write("d/f", "x");
  ASSERT_EQ(rig.fs.SetAttributes(rig.scratch.Path("d"), platform::kAttrHidden), Status::kOk);
  rig.fs.calls.clear();
  EXPECT_FALSE(RemoveDirAny(rig.scratch.Path("d")));
  EXPECT_EQ(rig.scratch.Read("d/f"), "x");
  // Not empty is final: the folder keeps its attributes.
  EXPECT_EQ(rig.Made(), (Calls{"RemoveEmptyDirectory d"}));
}

/// The real listing with names added that no Linux folder can hold.
class ExtraNames : public FaultyFileSystem {
 public:
  using FaultyFileSystem::FaultyFileSystem;
  bool ListDirectory(std::string_view path,
                     const std::function<void(const platform::DirEntry&)>& visit) override {
    for (const char* name : {"", ".", "..", "a\\b"}) visit({name, platform::kAttrDirectory, true, 0, {}});
    visit({"stand-in?", platform::kAttrNormal, /*exact_name=*/false, 0, {}});
    visit({"inexact", platform::kAttrNormal, /*exact_name=*/false, 0, {}});
    return FaultyFileSystem::ListDirectory(path, visit);
  }
};

TEST(FilesTest, ListFolderGivesOnlyExactPlainNames) {
  testing_support::ScratchDir scratch;
  ExtraNames fs(platform::RealServices().fs);
  platform::ScopedServices services({&fs, nullptr, nullptr, nullptr, nullptr});
  for (const char* name : {"plain", HYO_UTF8, "..\xc2\xa5x", "a:b", "...", "w*"})
    scratch.Write(std::string("d/") + name, "");
  std::vector<std::string> seen;
  EXPECT_TRUE(ListFolder(scratch.Path("d"), [&](const platform::DirEntry& e) {
    seen.push_back(e.name);
  }));
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, (std::vector<std::string>{"plain", HYO}));
  EXPECT_FALSE(ListFolder(scratch.Path("missing"), [](const platform::DirEntry&) {}));
}

TEST(FilesTest, MoveFileByCopy) {
  struct Case {
    const char* what;
    bool source_exists;
    std::optional<Op> fault;  // on the target for Copy, on the source for Unlink
    bool moved;
    std::string source_after, target_after;
  } cases[] = {
      {"over an existing target", true, std::nullopt, true, "<missing>", "new"},
      {"copy fails", true, Op::kCopy, false, "new", "old"},
      {"source cannot be deleted", true, Op::kUnlink, true, "new", "new"},
      {"no source", false, std::nullopt, false, "<missing>", "old"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Rig rig;
    const testing_support::ScratchDir& scratch = rig.scratch;
    if (c.source_exists) scratch.Write("src", "new");
    scratch.Write("tgt", "old");
    if (c.fault == Op::kCopy) rig.fs.Fail(Op::kCopy, scratch.Path("tgt"));
    if (c.fault == Op::kUnlink) rig.fs.Fail(Op::kUnlink, scratch.Path("src"), Status::kAccessDenied);

    EXPECT_EQ(MoveFileByCopy(scratch.Path("src"), scratch.Path("tgt")), c.moved);
    EXPECT_EQ(scratch.Read("src"), c.source_after);
    EXPECT_EQ(scratch.Read("tgt"), c.target_after);
  }
}

}  // namespace
