// What an install refuses before it writes anything, and the record that is
// complete or fails the install: end to end over the real file system, with
// packages built by the ZIP writer.
#include "installer/preflight.h"

#include <algorithm>
#include <filesystem>
#include <functional>

#include "installer/sequence.h"
#include "installer/test_support.h"
#include "platform/posix/registry.h"
#include "platform/posix/scoped_env.h"

namespace installer::testing {
namespace {

std::string Confirmation() {
  return std::string(texts::kMainWindowTitle) + "\"" + kName + "\"" + texts::kConfirmSuffix;
}

class PreflightTest : public InstallerTest {
 protected:
  /// A fresh run of the self-extracting package; its exit code.
  int Install(const PackageContents& contents) {
    NextRun();
    UsePackage(contents);
    return InstallerMain(context, front);
  }

  /// The files and folders below `rel` (relative to it, sorted), so that a
  /// test can say that nothing was written.
  std::vector<std::string> Tree(const std::string& rel) const {
    std::vector<std::string> names;
    const std::filesystem::path root = scratch.Native(rel);
    std::error_code ignored;
    for (auto it = std::filesystem::recursive_directory_iterator(root, ignored);
         it != std::filesystem::recursive_directory_iterator(); ++it)
      names.push_back(std::filesystem::relative(it->path(), root).string());
    std::sort(names.begin(), names.end());
    return names;
  }

  /// The failed run's messages: the confirmation, what was wrong (which
  /// must start with `refusal`), the closing failure.
  void ExpectRefused(const char* refusal, const std::string& names = "") {
    ASSERT_EQ(Shown().size(), 3u) << ::testing::PrintToString(Shown());
    EXPECT_EQ(Shown()[0], Confirmation());
    EXPECT_TRUE(Shown()[1].starts_with(refusal)) << Shown()[1];
    if (!names.empty()) {
      EXPECT_NE(Shown()[1].find(names), std::string::npos) << Shown()[1];
    }
    EXPECT_EQ(Shown()[2], texts::kInstallFailed);
    EXPECT_EQ(context.ExitCode, 1);
  }
};

TEST_F(PreflightTest, KeysTheSetupFileBringsInItsInstalledFileSectionNeverReachTheRecord) {
  PackageContents contents;
  // Past the four entries: the host's program and another character's record.
  for (const char* line : {"[INSTALLEDFILE]", "item0=seed.txt", "item4=OrvelaDesk.exe",
                           "item5=VB\\TB\\uinstall.ini"})
    contents.setup.push_back(line);
  EXPECT_EQ(Install(contents), 0);
  const std::string record = scratch.Read("host/AB/CD-01/uinstall.ini");
  EXPECT_NE(record.find("[INSTALLEDFILE]\r\nitem0=AB\\\r\nitem1=AB\\CD-01\\\r\n"
                        "item2=AB\\CD-01\\AB-CD-01.orv\r\nitem3=AB\\CD-01\\a\\b\\c.dat\r\n"),
            std::string::npos)
      << record;
  for (const char* seeded : {"seed.txt", "OrvelaDesk.exe", "VB\\TB", "item4", "item5"})
    EXPECT_EQ(record.find(seeded), std::string::npos) << seeded << "\n" << record;
}

TEST_F(PreflightTest, ALayoutOutsideTheInstallFolderOrAtAnotherDepthIsRefusedBeforeAnyWrite) {
  struct Case {
    const char* what;
    std::string info, exe;
    const char* refusal;  // nullptr: installed
    const char* key = "";
  };
  const std::string elsewhere = scratch.Path("other/AB/CD-01/");
  const Case cases[] = {
      {"the uninstaller two folders up", "($INSTALLDIR)\\", "($INSTALLDIR)\\..\\..",
       texts::kLayoutOutside, "(UninstallExeDir)"},
      {"the record up and back down", "($INSTALLDIR)\\..\\host\\AB\\CD-01\\", "($INSTALLDIR)",
       texts::kLayoutOutside, "(UninstallInfoDir)"},
      {"up with forward slashes", "($INSTALLDIR)/../other/AB/", "($INSTALLDIR)/..",
       texts::kLayoutOutside, "(UninstallInfoDir)"},
      {"a dot folder", "($INSTALLDIR)\\.\\AB\\CD-01\\", "($INSTALLDIR)", texts::kLayoutOutside,
       "(UninstallInfoDir)"},
      {"a sibling whose name starts with the install folder's", "($INSTALLDIR)X\\AB\\CD-01\\",
       "($INSTALLDIR)X", texts::kLayoutOutside, "(UninstallInfoDir)"},
      {"the uninstaller in a sibling", "($INSTALLDIR)\\AB\\CD-01\\", "($INSTALLDIR)2",
       texts::kLayoutOutside, "(UninstallExeDir)"},
      {"another folder altogether", elsewhere, "($INSTALLDIR)", texts::kLayoutOutside,
       "(UninstallInfoDir)"},
      {"a device name on the way", "($INSTALLDIR)\\AB\\CON\\", "($INSTALLDIR)",
       texts::kLayoutOutside, "(UninstallInfoDir)"},
      {"a macro in another case", "($installdir)\\AB\\CD-01\\", "($INSTALLDIR)",
       texts::kLayoutOutside, "(UninstallInfoDir)"},
      {"the record one folder below", "($INSTALLDIR)\\AB\\", "($INSTALLDIR)", texts::kLayoutDepth,
       "(UninstallInfoDir)"},
      {"the record three folders below", "($INSTALLDIR)\\AB\\CD-01\\a\\", "($INSTALLDIR)",
       texts::kLayoutDepth, "(UninstallInfoDir)"},
      {"the record beside the uninstaller's folder", "($INSTALLDIR)\\AB\\CD-01\\",
       "($INSTALLDIR)\\AB\\CD-01\\a", texts::kLayoutDepth, "(UninstallInfoDir)"},
      {"the record two folders below a sibling of the uninstaller's",
       "($INSTALLDIR)\\y\\AB\\CD-01\\", "($INSTALLDIR)\\x", texts::kLayoutDepth,
       "(UninstallInfoDir)"},
      // Near misses: spellings of the same place.
      {"forward slashes inside", "($INSTALLDIR)/AB//CD-01/", "($INSTALLDIR)/", nullptr},
      {"the shipped shape", "($INSTALLDIR)\\AB\\CD-01\\", "($INSTALLDIR)\\", nullptr},
      // With the host's folder registered the expansion ends every value
      // with a separator, so this record is uinstall.ini inside CD-01.
      {"no separator of its own", "($INSTALLDIR)\\AB\\CD-01", "($INSTALLDIR)", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(scratch.Native("host"));
    scratch.Write("host/.keep", "");
    PackageContents contents;
    SetKey(contents.setup, "UninstallInfoDir", c.info);
    SetKey(contents.setup, "UninstallExeDir", c.exe);
    const int exit_code = Install(contents);
    if (!c.refusal) {
      EXPECT_EQ(exit_code, 0) << ::testing::PrintToString(Shown());
      EXPECT_NE(scratch.Read("host/AB/CD-01/uinstall.ini"), "<missing>");
      continue;
    }
    ExpectRefused(c.refusal, c.key);
    EXPECT_EQ(Tree("host"), std::vector<std::string>{".keep"});
    EXPECT_EQ(Tree("other"), std::vector<std::string>{});
  }
}

TEST_F(PreflightTest, AnotherCharactersRecordIsNeverOverwritten) {
  struct Case {
    const char* what;
    std::string record;
    bool installs;
  };
  const Case cases[] = {
      {"another vendor", "[options]\r\nVendor=VB\r\nType=CD-01\r\n", false},
      {"another type", "[options]\r\nVendor=AB\r\nType=TB\r\n", false},
      {"no codes at all", "[INSTALLEDFILE]\r\nitem0=x\r\n", false},
      // Near miss: this character's record, its codes in another case.
      {"this character", "[options]\r\nVendor=ab\r\nType=cd-01\r\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(scratch.Native("host"));
    scratch.Write("host/AB/CD-01/uinstall.ini", c.record);
    const int exit_code = Install(PackageContents());
    if (c.installs) {
      EXPECT_EQ(exit_code, 0);
      EXPECT_NE(scratch.Read("host/AB/CD-01/uinstall.ini").find("AB-CD-01.orv"),
                std::string::npos);
      continue;
    }
    ExpectRefused(texts::kRecordOfAnother, scratch.Path("host/AB/CD-01/uinstall.ini"));
    EXPECT_EQ(scratch.Read("host/AB/CD-01/uinstall.ini"), c.record);
    EXPECT_EQ(Tree("host"), (std::vector<std::string>{"AB", "AB/CD-01", "AB/CD-01/uinstall.ini"}));
  }
}

TEST_F(PreflightTest, APackageThatCarriesARecordAtTheRecordsPathIsRefused) {
  // What an author gets by zipping an installed character, in the spellings
  // that name the same file; and near misses that do not.
  struct Case {
    std::string entry;
    bool refused;
  };
  const Case cases[] = {
      {"AB/CD-01/uinstall.ini", true},
      {"ab/cd-01/UINSTALL.INI", true},
      {"AB\\CD-01\\uinstall.ini", true},
      {"AB//CD-01/uinstall.ini", true},
      {"AB/CD-01/a/uinstall.ini", false},
      {"AB/uinstall.ini", false},
      {"AB/CD-01/uinstall.ini.txt", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    std::filesystem::remove_all(scratch.Native("host"));
    scratch.Write("host/.keep", "");
    PackageContents contents;
    contents.files.push_back(Entry(c.entry, "[options]\r\nVendor=AB\r\nType=CD-01\r\n"));
    const int exit_code = Install(contents);
    if (!c.refused) {
      EXPECT_EQ(exit_code, 0);
      continue;
    }
    ExpectRefused(texts::kRecordInPackage, c.entry);
    EXPECT_EQ(Tree("host"), std::vector<std::string>{".keep"});
  }
}

TEST_F(PreflightTest, NoLinkBelowTheHostFolderIsPassedThrough) {
  // Each case plants one link (made on the Linux side, as Wine shows it)
  // and names the path the refusal must name.
  struct Case {
    const char* what;
    std::function<void()> plant;
    std::string default_dir;  // DefaultInstallDir; empty: ($ORVELADIR)
    std::string named;        // the link the message names; empty: installs
    std::string entry = "";   // the entry it names besides, if any
  };
  auto dir_link = [this](const std::string& link) {
    return [this, link] {
      std::filesystem::create_directories(scratch.Native(link).parent_path());
      std::filesystem::create_directory_symlink(scratch.Native("out"), scratch.Native(link));
    };
  };
  const std::vector<Case> cases = {
      {"the vendor folder", dir_link("host/AB"), "", "host/AB", "AB/"},
      {"the type folder", dir_link("host/AB/CD-01"), "", "host/AB/CD-01", "AB/CD-01/"},
      {"a folder deep down", dir_link("host/AB/CD-01/a/b"), "", "host/AB/CD-01/a/b",
       "AB/CD-01/a/b/c.dat"},
      // A link in an entry's own place is replaced, not written through.
      {"a file",
       [this] {
         std::filesystem::create_directories(scratch.Native("host/AB/CD-01/a/b"));
         std::filesystem::create_symlink(scratch.Native("out/target.txt"),
                                         scratch.Native("host/AB/CD-01/a/b/c.dat"));
       },
       "", ""},
      {"the record",
       [this] {
         std::filesystem::create_directories(scratch.Native("host/AB/CD-01"));
         std::filesystem::create_symlink(scratch.Native("out/target.txt"),
                                         scratch.Native("host/AB/CD-01/uinstall.ini"));
       },
       "", "host/AB/CD-01/uinstall.ini"},
      {"the install folder's own parent below the host folder", dir_link("host/X1"),
       "($ORVELADIR)\\X1\\sub", "host/X1"},
      // Near misses: links elsewhere, and the host folder itself, which is
      // the registry's choice.
      {"a link beside the character's folders", dir_link("host/ZZ"), "", ""},
      {"the host folder itself",
       [this] {
         std::filesystem::create_directory_symlink(scratch.Native("host"),
                                                   scratch.Native("hostlink"));
         registry.install_path = scratch.Path("hostlink/");
       },
       "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const char* rel : {"host", "out", "hostlink"}) std::filesystem::remove_all(scratch.Native(rel));
    scratch.Write("host/.keep", "");
    scratch.Write("out/target.txt", "someone else's");
    registry.install_path = scratch.Path("host/");
    c.plant();
    PackageContents contents;
    if (!c.default_dir.empty()) {
      SetKey(contents.setup, "DefaultInstallDir", c.default_dir);
      std::filesystem::create_directories(scratch.Native("out/sub"));
    }
    const int exit_code = Install(contents);
    if (c.named.empty()) {
      EXPECT_EQ(exit_code, 0) << ::testing::PrintToString(Shown());
      EXPECT_FALSE(std::filesystem::is_symlink(scratch.Native("host/AB/CD-01/a/b/c.dat")));
    } else {
      ExpectRefused(texts::kLinkInTheWay);
      std::string text = std::string(texts::kLinkInTheWay) + "\r\n" + scratch.Path(c.named);
      if (!c.entry.empty()) text += "\r\n(" + c.entry + ")";
      EXPECT_EQ(Shown()[1], text);
    }
    // Nothing was ever written through a link.
    std::vector<std::string> out = {"target.txt"};
    if (!c.default_dir.empty()) out.insert(out.begin(), "sub");
    EXPECT_EQ(Tree("out"), out);
    EXPECT_EQ(scratch.Read("out/target.txt"), "someone else's");
  }
}

TEST_F(PreflightTest, AnInstallFolderThatStillHoldsAMacroStopsASilentInstall) {
  // The host's folder as the registry gives it with no exact code-page-932
  // form (é): the backend reads it as missing, and ($ORVELADIR) stays.
  std::string value;  // Wine's registry file doubles every backslash of a text
  for (char ch : scratch.Path("")) value += ch == '\\' ? std::string("\\\\") : std::string(1, ch);
  scratch.Write("prefix/user.reg",
                "WINE REGISTRY Version 2\n"
                "[Software\\\\Quentaro\\\\OrvelaDeskSuite] 1700000000\n"
                "\"InstallPath\"=\"" + value + "Jos\\x00e9\\\\host\\\\\"\n");
  platform::posix::ScopedEnv prefix("WINEPREFIX", scratch.Native("prefix").c_str());
  platform::posix::PosixRegistry wine_registry;
  platform::ScopedServices with_registry({nullptr, &wine_registry, nullptr, nullptr, nullptr});

  for (const char* default_dir : {"($ORVELADIR)", "($ORVELADIR)\\Chars", "($Unknown)\\x"}) {
    SCOPED_TRACE(default_dir);
    NextRun();
    PackageContents contents;
    SetKey(contents.setup, "DefaultInstallDir", default_dir);
    UsePackage(contents, false, "-s");
    EXPECT_EQ(InstallerMain(context, front), 1);
    const std::string log = scratch.Read("temp/" + std::string(texts::kSilentLogName));
    EXPECT_NE(log.find(texts::kUnusableInstallFolder), std::string::npos) << log;
    EXPECT_NE(log.find("exit code 1\r\n"), std::string::npos) << log;
    std::filesystem::remove(scratch.Native("temp/" + std::string(texts::kSilentLogName)));
  }
  // Nothing was made, neither below the current folder nor anywhere else.
  EXPECT_FALSE(std::filesystem::exists("($ORVELADIR)"));
  EXPECT_EQ(Tree("host"), std::vector<std::string>{".keep"});
}

TEST_F(PreflightTest, ARecordThatCannotBeWrittenWholeFailsTheInstallAndIsUndone) {
  struct Case {
    const char* what;
    platform::testing::Op op;
    std::function<std::string()> path;
  };
  const Case cases[] = {
      {"the list of installed files", platform::testing::Op::kWrite,
       [this] { return WorkDir() + texts::kSetupFileName; }},
      {"the record put in place", platform::testing::Op::kCopy,
       [this] { return scratch.Path("host/AB/CD-01/uinstall.ini"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(scratch.Native("host"));
    scratch.Write("host/.keep", "");
    platform::testing::FaultyFileSystem faulty(platform::Current().fs);
    platform::ScopedServices with_faulty({&faulty, nullptr, nullptr, nullptr, nullptr});
    NextRun();
    UsePackage(PackageContents());
    // From the dialogs on, after start-up has extracted the setup file.
    front.on_dialog = [&](const TDialogEntry&) { faulty.Fail(c.op, c.path()); };
    EXPECT_EQ(InstallerMain(context, front), 1);
    ASSERT_GE(Shown().size(), 3u);
    EXPECT_TRUE(Shown()[1].starts_with(texts::kRecordWriteFailed)) << Shown()[1];
    EXPECT_EQ(Shown().back(), texts::kInstallFailed);
    // The undo took away what the run had made.
    EXPECT_EQ(Tree("host"), std::vector<std::string>{".keep"});
  }
}

}  // namespace
}  // namespace installer::testing
