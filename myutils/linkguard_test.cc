// The link guard over the real file system, with links made on the Linux
// side, as Wine shows them to a Windows program.
#include "myutils/linkguard.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/testing/fakes.h"
#include "tests/scratch.h"

namespace {

/// The file system that counts the questions asked of it.
class CountingFileSystem : public platform::testing::FaultyFileSystem {
 public:
  using FaultyFileSystem::FaultyFileSystem;
  std::optional<uint32_t> Attributes(std::string_view path) override {
    asked.emplace_back(path);
    return FaultyFileSystem::Attributes(path);
  }
  bool ListDirectory(std::string_view path,
                     const std::function<void(const platform::DirEntry&)>& visit) override {
    listed.emplace_back(path);
    return path != unreadable && FaultyFileSystem::ListDirectory(path, visit);
  }
  std::vector<std::string> asked;   // whether a path is a link
  std::vector<std::string> listed;  // the folders read
  std::string unreadable;           // a folder whose listing fails
};

class LinkGuardTest : public ::testing::Test {
 protected:
  LinkGuardTest() : services_({&counting_, nullptr, nullptr, nullptr, nullptr}) {
    scratch_.Write("root/.keep", "");
    scratch_.Write("out/.keep", "");
  }
  void Link(const std::string& rel) {
    std::filesystem::create_directories(scratch_.Native(rel).parent_path());
    std::filesystem::create_directory_symlink(scratch_.Native("out"), scratch_.Native(rel));
  }

  testing_support::ScratchDir scratch_;
  CountingFileSystem counting_{platform::Current().fs};
  platform::ScopedServices services_;
};

TEST_F(LinkGuardTest, NamesTheLinkNearestTheRoot) {
  struct Case {
    const char* what;
    std::vector<std::string> links;
    std::string path;
    std::string named;  // empty: none
  };
  const Case cases[] = {
      {"none", {}, "root/a/b/c.txt", ""},
      {"a folder on the way", {"root/a"}, "root/a/b/c.txt", "root/a"},
      {"the deepest folder", {"root/a/b"}, "root/a/b/c.txt", "root/a/b"},
      {"the file itself", {"root/a/b/c.txt"}, "root/a/b/c.txt", "root/a/b/c.txt"},
      {"two on the way", {"root/a", "out/b"}, "root/a/b/c.txt", "root/a"},
      {"beside the path", {"root/x"}, "root/a/b/c.txt", ""},
      {"a folder not there yet", {}, "root/new/deeper/c.txt", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(scratch_.Native("root"));
    std::filesystem::create_directories(scratch_.Native("root/a/b"));
    for (const std::string& link : c.links) {
      std::filesystem::remove_all(scratch_.Native(link));
      Link(link);
    }
    TLinkGuard guard(scratch_.Path("root/"));
    const std::optional<std::string> named = guard.FirstLink(scratch_.Path(c.path));
    EXPECT_EQ(named.value_or(""), c.named.empty() ? "" : scratch_.Path(c.named));
    std::filesystem::remove_all(scratch_.Native("out/b"));
  }
}

TEST_F(LinkGuardTest, TheRootIsTheCallersChoiceAndIsNotExamined) {
  std::filesystem::create_directory_symlink(scratch_.Native("root"), scratch_.Native("rootlink"));
  TLinkGuard guard(scratch_.Path("rootlink"));
  EXPECT_EQ(guard.FirstLink(scratch_.Path("rootlink/")), std::nullopt);
  EXPECT_EQ(guard.FirstLink(scratch_.Path("rootlink/a.txt")), std::nullopt);
  // The root is read for the names in it, and never asked about itself.
  EXPECT_EQ(counting_.asked, std::vector<std::string>{});
  EXPECT_EQ(counting_.listed, std::vector<std::string>{scratch_.Path("rootlink")});
  // A path not below the root is judged by itself alone.
  Link("elsewhere/link");
  EXPECT_EQ(guard.FirstLink(scratch_.Path("elsewhere/link")), scratch_.Path("elsewhere/link"));
}

TEST_F(LinkGuardTest, EachFolderIsAskedOnceWhateverTheDepthOrSpelling) {
  // 100 folders deep, 200 files in the deepest: each folder is read once,
  // the root included, and no name needs asking about by itself.
  std::string deep = "root";
  for (int i = 0; i < 100; ++i) deep += "/d" + std::to_string(i);
  std::filesystem::create_directories(scratch_.Native(deep));
  TLinkGuard guard(scratch_.Path("root"));
  for (int i = 0; i < 200; ++i)
    ASSERT_EQ(guard.FirstLink(scratch_.Path(deep + "/f" + std::to_string(i))), std::nullopt);
  EXPECT_EQ(counting_.listed.size(), 101u);
  EXPECT_EQ(counting_.asked.size(), 0u);

  // The same folders in another case and with forward slashes are known.
  counting_.asked.clear();
  std::string upper = scratch_.Path("root");
  for (int i = 0; i < 100; ++i) upper += "/D" + std::to_string(i);
  EXPECT_EQ(guard.FirstLink(upper), std::nullopt);
  EXPECT_EQ(counting_.asked, std::vector<std::string>{});
}

TEST_F(LinkGuardTest, AFolderNotThereYetAnswersForEveryNameInIt) {
  // A first install: 200 files in folders the run will make. Each missing
  // folder is read and asked about once; no name is asked about by itself.
  TLinkGuard guard(scratch_.Path("root"));
  for (int i = 0; i < 200; ++i)
    ASSERT_EQ(guard.FirstLink(scratch_.Path("root/new/a/f" + std::to_string(i))), std::nullopt);
  EXPECT_EQ(counting_.listed.size(), 3u);  // root, root/new, root/new/a
  EXPECT_EQ(counting_.asked,
            (std::vector<std::string>{scratch_.Path("root/new"), scratch_.Path("root/new/a")}));
  // Near miss: a folder that is there but cannot be read still has each
  // name asked.
  std::filesystem::create_directories(scratch_.Native("root/closed"));
  counting_.asked.clear();
  counting_.unreadable = scratch_.Path("root/closed");
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(guard.FirstLink(scratch_.Path("root/closed/f" + std::to_string(i))), std::nullopt);
  EXPECT_EQ(counting_.asked.size(), 4u);  // the folder itself, then each name
}

TEST_F(LinkGuardTest, InAFolderThatHoldsALinkEachNameIsAsked) {
  std::filesystem::create_directories(scratch_.Native("root/a"));
  scratch_.Write("root/a/f0", "");
  Link("root/a/z-link");
  TLinkGuard guard(scratch_.Path("root"));
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(guard.FirstLink(scratch_.Path("root/a/f" + std::to_string(i))), std::nullopt);
  EXPECT_EQ(guard.FirstLink(scratch_.Path("root/a/z-link")), scratch_.Path("root/a/z-link"));
  EXPECT_EQ(counting_.listed.size(), 2u);  // root, root/a
  EXPECT_EQ(counting_.asked.size(), 4u);   // the three files and the link
}

TEST_F(LinkGuardTest, BelowComparesWholeFolderNames) {
  TLinkGuard guard("C:\\Host\\");
  EXPECT_TRUE(guard.Below("C:\\Host"));
  EXPECT_TRUE(guard.Below("c:/host/AB"));
  EXPECT_FALSE(guard.Below("C:\\HostX\\AB"));
  EXPECT_FALSE(guard.Below("C:\\Hos"));
}

}  // namespace
