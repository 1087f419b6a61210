#include "installer/console/console_frontend.h"

#include <stdio.h>

#include "installer/test_support.h"

namespace installer::testing {
namespace {

/// The console front end reading answers from a text and writing to memory.
class ConsoleFrontEndTest : public InstallerTest {
 protected:
  void Answer(const std::string& answers) {
    Close();
    input = answers;
    in = fmemopen(input.data(), input.size(), "r");
    out = open_memstream(&out_buffer, &out_size);
    console.emplace(in, out, false);
  }
  ~ConsoleFrontEndTest() override { Close(); }
  void Close() {
    console.reset();
    if (in) fclose(in);
    if (out) fclose(out);
    free(out_buffer);
    in = out = nullptr;
    out_buffer = nullptr;
    out_size = 0;
  }
  std::string Output() {
    fflush(out);
    return std::string(out_buffer, out_size);
  }

  std::string input;
  FILE* in = nullptr;
  FILE* out = nullptr;
  char* out_buffer = nullptr;
  size_t out_size = 0;
  std::optional<console::TConsoleFrontEnd> console;
};

TEST_F(ConsoleFrontEndTest, LicenceIsShownAndAgreedTo) {
  context.LicenceText = "Terms";
  context.InstallOptions.AppName = "App";
  Answer("x\ny\n");
  EXPECT_EQ(console->RunDialog(KnownDialogs[0], context), 6);
  const std::string shown = Output();
  EXPECT_NE(shown.find("== App ==\nTerms"), std::string::npos) << shown;
  EXPECT_FALSE(context.LicenceText);

  // Refused; and the end of input closes the dialog.
  for (const char* answers : {"n\n", ""}) {
    Answer(answers);
    EXPECT_EQ(console->RunDialog(KnownDialogs[0], context), 2) << answers;
  }
}

TEST_F(ConsoleFrontEndTest, FolderIsAskedWithItsDefaultAndValidated) {
  scratch.Write("there/.keep", "");
  context.InstallOptions.InstallDir = scratch.Path("dflt/");
  // The default names no folder: refused with the error box; then a folder.
  Answer("\n" + scratch.Native("there").string() + "\n");
  EXPECT_EQ(console->RunDialog(KnownDialogs[1], context), 6);
  EXPECT_EQ(Shown(), std::vector<std::string>{texts::kBadFolder});
  EXPECT_EQ(context.InstallOptions.InstallDir, scratch.Path("there"));
  EXPECT_NE(Output().find("[" + scratch.Native("dflt").string() + "] > "), std::string::npos);

  Answer("");
  EXPECT_EQ(console->RunDialog(KnownDialogs[1], context), 2);
}

TEST_F(ConsoleFrontEndTest, TheFolderFieldKeepsOnlyWholeCharacters) {
  // A default of 260 bytes ending in a double-byte character whose lead
  // byte is the field's last byte: the character is left out whole, and what
  // stays names an existing folder, taken as it is.
  const size_t base = scratch.Path("").size();
  ASSERT_LT(base, 200u);
  const std::string rel = std::string(258 - base, 'a');
  scratch.Write(rel + "/.keep", "");
  const std::string folder = scratch.Path(rel);
  ASSERT_EQ(folder.size(), 258u);
  context.InstallOptions.InstallDir = folder + "\x95\x5c\\";  // the folder, 表, a backslash
  Answer("\n");
  EXPECT_EQ(console->RunDialog(KnownDialogs[1], context), 6);
  EXPECT_EQ(context.InstallOptions.InstallDir, folder);
}

TEST_F(ConsoleFrontEndTest, DestroyingTheMainWindowPostsTheQuitMessage) {
  Answer("");
  EXPECT_EQ(console->PumpMessages(), TPumpResult::kNothing);
  console->DestroyMainWindow();
  EXPECT_EQ(console->PumpMessages(), TPumpResult::kQuit);
  EXPECT_EQ(console->PumpMessages(), TPumpResult::kNothing);
}

}  // namespace
}  // namespace installer::testing
