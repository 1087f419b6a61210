#include "installer/fileversion.h"

#include "installer/registration.h"
#include "installer/test_support.h"

namespace installer::testing {
namespace {

class FileVersionTest : public InstallerTest {};

TEST_F(FileVersionTest, ReadsTheFileVersionUnderTheFirstTranslation) {
  TVersionImage image;
  EXPECT_EQ(FileVersionFromImage(image.Bytes()), "1.1.0.0");
  image.pe32_plus = true;
  image.file_version = "2.3.4.5";
  EXPECT_EQ(FileVersionFromImage(image.Bytes()), "2.3.4.5");
  // The table key is matched without regard to case.
  image.table_key = "041103a4";
  EXPECT_EQ(FileVersionFromImage(image.Bytes()), "2.3.4.5");
  // Through the file system.
  scratch.Write("v.exe", image.Bytes());
  EXPECT_EQ(GetFileVersionStr(scratch.Path("v.exe")), "2.3.4.5");
}

TEST_F(FileVersionTest, NothingWithoutAResourceOrAMatchingTable) {
  TVersionImage image;
  image.table_key = "040904b0";  // not the first translation's table
  EXPECT_EQ(FileVersionFromImage(image.Bytes()), "");
  TVersionImage none;
  none.with_version = false;
  EXPECT_EQ(FileVersionFromImage(none.Bytes()), "");
  EXPECT_EQ(FileVersionFromImage("MZ-not-an-image"), "");
  EXPECT_EQ(FileVersionFromImage(""), "");
  EXPECT_EQ(GetFileVersionStr(scratch.Path("missing.exe")), "");
  // Every cut of a good image is read safely (and yields nothing or all).
  const std::string bytes = TVersionImage().Bytes();
  for (size_t n = 0; n < bytes.size(); n += 7) {
    const std::string v = FileVersionFromImage(bytes.substr(0, n));
    EXPECT_TRUE(v.empty() || v == "1.1.0.0") << n;
  }
}

TEST_F(FileVersionTest, VersionOrderIsTextualOverThreeFields) {
  struct Case {
    const char* a;
    const char* b;
    bool a_newer;
  };
  const Case cases[] = {
      {"1.10.0.0", "1.9.0.0", false},  // "10" sorts before "9"
      {"1.9.0.0", "1.10.0.0", true},
      {"1.1.0.0", "1.1.0.9", false},   // the fourth field is never compared
      {"1.1.0.9", "1.1.0.0", false},
      {"2.0", "1.9.9.9", true},
      {"1.1", "1.1.0", false},         // a missing field is an empty text
      {"1.1.0", "1.1", true},
      {"", "1.0.0.0", false},          // no version: never newer
      {"1.0.0.0", "", true},           // against none: newer
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
    auto write = [&](const char* name, const char* version) {
      TVersionImage image;
      image.file_version = version;
      image.with_version = *version != '\0';
      scratch.Write(name, image.Bytes());
      return scratch.Path(name);
    };
    EXPECT_EQ(CompareFileVersions(write("a.exe", c.a), write("b.exe", c.b)), c.a_newer);
  }
}

}  // namespace
}  // namespace installer::testing
