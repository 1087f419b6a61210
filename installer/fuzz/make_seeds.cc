// Writes the version reader's fuzz seeds into the folder named by the first
// argument: small images with a version resource (PE32 and PE32+, a version
// text with a character the code page lacks, a table key in lower case, the
// table of another translation), one without the resource, and cuts of a
// good one.
#include <string>

#include "installer/version_image.h"
#include "tests/seed_files.h"

namespace {

testing_support::SeedFiles Seeds() {
  using installer::testing::TVersionImage;
  TVersionImage pe32;
  TVersionImage pe32_plus;
  pe32_plus.pe32_plus = true;
  pe32_plus.file_version = "2.10.0.3";
  TVersionImage lower_key;
  lower_key.table_key = "041103a4";
  TVersionImage other_table;  // the first translation's table is missing
  other_table.table_key = "040904b0";
  TVersionImage none;
  none.with_version = false;
  // The helper writes each byte as one UTF-16 unit: U+00A5, which code page
  // 932 lacks, ends the version text.
  TVersionImage yen;
  yen.file_version = "1.0.\xA5";

  const std::string good = pe32.Bytes();
  return {
      {"pe32.exe", good},
      {"pe32_plus.exe", pe32_plus.Bytes()},
      {"yen.exe", yen.Bytes()},
      {"lower_key.exe", lower_key.Bytes()},
      {"other_table.exe", other_table.Bytes()},
      {"no_version.exe", none.Bytes()},
      {"headers_only.exe", good.substr(0, 0x200)},
      {"cut_in_tree.exe", good.substr(0, 0x240)},
      {"cut_in_block.exe", good.substr(0, good.size() - 40)},
      {"dos_header.exe", good.substr(0, 64)},
  };
}

}  // namespace

int main(int argc, char** argv) { return testing_support::WriteSeedFiles(argc, argv, Seeds); }
