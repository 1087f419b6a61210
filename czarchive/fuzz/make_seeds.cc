// Writes the fuzz target's seed packages into the folder named by the first
// argument: small valid packages of the shapes the installer meets, plus a
// few that the reader must refuse.
#include <string>
#include <vector>

#include "tests/seed_files.h"

#include "tools/zipwriter.h"

namespace {

using orvpack::ZipEntry;

ZipEntry Entry(std::string name, std::string data, uint16_t method = 8) {
  ZipEntry e;
  e.name = std::move(name);
  e.data = std::move(data);
  e.method = method;
  e.time = orvpack::ToDosDateTime(2002, 7, 14, 9, 30, 12);
  return e;
}

/// A character package: its files with folder entries, then the setup file
/// and the uninstaller under $preextractdir$/.
std::vector<ZipEntry> Character() {
  return {Entry("chara/", ""),
          Entry("chara/shell/", ""),
          Entry("chara/shell/surface0.png", std::string(300, 'p')),
          Entry("chara/descript.txt", "name,sample\r\ntype,character\r\n"),
          Entry("readme.txt", "stored as is", 0),
          Entry("$preextractdir$/_$$$setting$$$_.ini",
                "[options]\r\nVendor=qt\r\nType=sample\r\n[preextractlist]\r\n0=dropfig.ex_\r\n"),
          Entry("$preextractdir$/dropfig.ex_", "MZ\x90")};
}

std::string Zip(const std::vector<ZipEntry>& entries, std::string stub = "",
                bool offsets_from_file_start = false, bool zip64 = false) {
  orvpack::ZipOptions options;
  options.offsets_from_file_start = offsets_from_file_start;
  options.zip64 = zip64;
  orvpack::AppendZip(stub, entries, options);
  return stub;
}

testing_support::SeedFiles Seeds() {
  const std::string stub = "MZ" + std::string(62, '\0');

  ZipEntry encrypted = Entry("secret.txt", "not really encrypted");
  encrypted.flags = 1;
  ZipEntry bad_crc = Entry("crc.txt", "checked at the end");
  bad_crc.crc = 0x12345678;
  // テスト/表.txt and café.txt with their names in UTF-8 (flag bit 11).
  ZipEntry utf8 = Entry("\xe3\x83\x86\xe3\x82\xb9\xe3\x83\x88/\xe8\xa1\xa8.txt", "utf-8");
  utf8.flags = 0x800;
  ZipEntry no_sjis = Entry("caf\xc3\xa9.txt", "no Shift-JIS form");
  no_sjis.flags = 0x800;

  return {
      {"character.zip", Zip(Character())},
      {"stub_then_zip.exe", Zip(Character(), stub)},
      {"stub_offsets_from_file_start.exe", Zip(Character(), stub, true)},
      // ソ/表: second bytes 0x5C.
      {"sjis_names.zip", Zip({Entry("\x83\x5c/", ""), Entry("\x83\x5c/\x95\x5c", "kanji")})},
      {"same_names.zip", Zip({Entry("a/same.txt", "1"), Entry("b/same.txt", "2"),
                              Entry("A/SAME.TXT", "3")})},
      {"parent_name.zip", Zip({Entry("good.txt", "good"), Entry("../evil.txt", "evil")})},
      {"absolute_name.zip", Zip({Entry("\\abs.txt", "evil"), Entry("C:x", "evil")})},
      {"unsupported.zip", Zip({encrypted, Entry("packed.bin", "BZh9", 12)})},
      {"bad_crc.zip", Zip({bad_crc, Entry("after.txt", "after")})},
      {"stub_then_zip64.exe", Zip(Character(), stub, false, true)},
      {"stub_zip64_offsets_from_file_start.exe", Zip(Character(), stub, true, true)},
      {"utf8_names.zip", Zip({utf8, Entry("plain.txt", "plain")})},
      {"utf8_without_sjis.zip", Zip({Entry("good.txt", "good"), no_sjis})},
  };
}

}  // namespace

int main(int argc, char** argv) { return testing_support::WriteSeedFiles(argc, argv, Seeds); }
