#include "platform/posix/shell_link.h"

#include <gtest/gtest.h>

namespace platform::posix {
namespace {

/// Bytes from hexadecimal pairs separated by blanks.
std::string Hex(std::string_view pairs) {
  std::string out;
  for (size_t i = 0; i < pairs.size();) {
    if (pairs[i] == ' ' || pairs[i] == '\n') {
      ++i;
      continue;
    }
    out += static_cast<char>(std::stoi(std::string(pairs.substr(i, 2)), nullptr, 16));
    i += 2;
  }
  return out;
}

/// The UTF-16LE bytes of an ASCII text.
std::string Wide(std::string_view ascii) {
  std::string out;
  for (char c : ascii) out += std::string{c, '\0'};
  return out;
}

const std::string kClassId = Hex("01 14 02 00 00 00 00 00 C0 00 00 00 00 00 00 46");

TEST(SerializeShellLinkTest, WritesHeaderLinkInfoAndStrings) {
  ShellLink link;
  link.target_ansi = "C:\\a.exe";
  link.target = u"C:\\a.exe";
  link.working_dir = u"C:\\";
  link.arguments = u"-x";
  link.description = u"d";
  link.show_cmd = 7;  // SW_SHOWMINNOACTIVE

  const std::string expected =
      // Header: size, class id, flags (LinkInfo, name, working folder,
      // arguments, Unicode), attributes, three times, size, icon, show
      // command, hot key, reserved.
      Hex("4C 00 00 00") + kClassId + Hex("B6 00 00 00  00 00 00 00") + std::string(24, '\0') +
      Hex("00 00 00 00  00 00 00 00  07 00 00 00  00 00") + std::string(10, '\0') +
      // LinkInfo: size 0x53, header 0x24, VolumeID and local base path;
      // offsets: VolumeID 0x24, base path 0x35, no network part, suffix 0x3E,
      // UTF-16 base path 0x3F, UTF-16 suffix 0x51.
      Hex("53 00 00 00  24 00 00 00  01 00 00 00  24 00 00 00  35 00 00 00"
          "00 00 00 00  3E 00 00 00  3F 00 00 00  51 00 00 00") +
      // VolumeID: size 0x11, fixed drive, serial 0, label at 0x10: empty.
      Hex("11 00 00 00  03 00 00 00  00 00 00 00  10 00 00 00  00") +
      std::string("C:\\a.exe\0\0", 10) + Wide("C:\\a.exe") + Hex("00 00  00 00") +
      // Name, working folder, arguments: counted UTF-16; then the terminal block.
      Hex("01 00") + Wide("d") + Hex("03 00") + Wide("C:\\") + Hex("02 00") + Wide("-x") +
      Hex("00 00 00 00");
  EXPECT_EQ(SerializeShellLink(link), expected);
}

TEST(SerializeShellLinkTest, EmptyTextsAreLeftOutWithTheirFlags) {
  ShellLink link;
  link.target_ansi = "\x95\x5c.exe";  // 表.exe
  link.target = u"\u8868.exe";
  const std::string bytes = SerializeShellLink(link);
  ASSERT_GE(bytes.size(), 0x4Cu + 0x24u);
  EXPECT_EQ(bytes.substr(0x14, 4), Hex("82 00 00 00"));  // LinkInfo and Unicode only
  EXPECT_EQ(bytes.substr(0x3C, 4), Hex("01 00 00 00"));  // SW_SHOWNORMAL
  // The base path in code page 932 (at 0x35, then the empty suffix), and in
  // UTF-16 right after, at 0x3D.
  const std::string info = bytes.substr(0x4C);
  EXPECT_EQ(info.substr(0x10, 4), Hex("35 00 00 00"));
  EXPECT_EQ(info.substr(0x35, 8), std::string("\x95\x5c.exe\0\0", 8));
  EXPECT_EQ(info.substr(0x1C, 4), Hex("3D 00 00 00"));
  EXPECT_EQ(info.substr(0x3D, 12), Hex("68 88") + Wide(".exe") + Hex("00 00"));
  EXPECT_EQ(info.substr(0, 4), Hex("4B 00 00 00"));  // LinkInfo size: the UTF-16 suffix ends it
  EXPECT_EQ(info.size(), 0x4Bu + 4);                  // then only the terminal block

  ShellLink bare;
  EXPECT_EQ(SerializeShellLink(bare).size(), 0x4Cu + 4);
  EXPECT_EQ(SerializeShellLink(bare).substr(0x14, 4), Hex("80 00 00 00"));
}

}  // namespace
}  // namespace platform::posix
