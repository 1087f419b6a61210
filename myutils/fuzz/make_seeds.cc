// Writes the ini fuzz target's seed files into the folder named by the first
// argument: setup files and uninstall records as packages carry them, with
// Shift-JIS texts, each kind of line end, a UTF-16LE file, and a few texts on
// the edges of the layout rules.
#include <string>
#include <utility>
#include <vector>

#include "tests/seed_files.h"

namespace {

/// The lines joined with a line end after each.
std::string Lines(const std::vector<std::string>& lines, const std::string& end) {
  std::string text;
  for (const std::string& line : lines) text += line + end;
  return text;
}

// A setup file: オルベラ作者 as the application name, 作者 as the vendor.
const std::vector<std::string> kSetup = {
    "; setup file",
    "[options]",
    "AppName=\x83\x49\x83\x8b\x83\x78\x83\x89\x8d\xec\x8e\xd2",
    "Vendor=\x8d\xec\x8e\xd2",
    "Type=sample",
    "DefaultInstallDir=($ORVELADIR)\\characters\\",
    "InstallMode=0x1",
    "Dialogs=LICENSEAGREE,FOLDERSELECT",
    "LastViewText=readme.txt",
    "UninstallInfoDir=($ORVELADIR)\\\x8d\xec\x8e\xd2\\sample\\",
    "",
    "[preextractlist]",
    "item0=dropfig.ex_",
    "item1=license.txt",
    "[LICENSEAGREE]",
    "Text=license.txt",
};

// An uninstall record, with names whose second bytes are '\' (表) and ']' (ゾ).
const std::vector<std::string> kRecord = {
    "[options]",
    "Version=1",
    "Vendor=qt",
    "Type=sample",
    "AppName=\"quoted name\"",
    "UninstallExeDir=C:\\OrvelaDesk\\",
    "[INSTALLEDFILE]",
    "item0=qt\\sample\\",
    "item1=qt\\sample\\\x95\x5c.txt",
    "item2=qt\\sample\\dat\\\x83\x5d.exa",
    "item3=qt\\sample\\descript.txt",
};

// Edges: text before the first section, blanks, a header without ']', a
// repeated section and key, names differing in case, a value with '='.
const std::vector<std::string> kEdges = {
    "orphan=before any section",
    " \t[ spaced ] trailing text",
    "\tkey \t=\t value \t",
    "[options",
    "a=1",
    "[OPTIONS]",
    "A=2",
    "a=3",
    "[\x83\x5d]",
    "k=v=w",
    ";k=comment",
    "=empty name",
    "[]",
    "item0='single'",
    "item1=",
};

/// UTF-16LE with its byte-order mark: ASCII as is, and 作者 (U+4F5C U+8005)
/// wherever the text has '@'.
std::string Utf16(const std::string& ascii) {
  std::string bytes = "\xFF\xFE";
  for (char c : ascii) {
    if (c == '@') {
      bytes += std::string("\x5C\x4F\x05\x80", 4);
    } else {
      bytes += c;
      bytes += '\0';
    }
  }
  return bytes;
}

testing_support::SeedFiles Seeds() {

  return {
      {"setup_crlf.ini", Lines(kSetup, "\r\n")},
      {"setup_lf.ini", Lines(kSetup, "\n")},
      {"setup_cr.ini", Lines(kSetup, "\r")},
      {"record_crlf.ini", Lines(kRecord, "\r\n")},
      // The last line without its line end.
      {"record_unterminated.ini", Lines(kRecord, "\r\n").substr(0, Lines(kRecord, "\r\n").size() - 2)},
      {"edges_mixed.ini", Lines(kEdges, "\r\n") + Lines(kEdges, "\n") + Lines(kEdges, "\r")},
      {"setup_utf16.ini", Utf16("[options]\r\nVendor=@\r\nType=sample\r\n[preextractlist]\r\n"
                                "item0=dropfig.ex_\r\n")},
      // An odd last byte, which a UTF-16LE reading drops.
      {"utf16_odd.ini", Utf16("[INSTALLEDFILE]\r\nitem0=@\\a.txt\r\n") + "x"},
      {"empty.ini", ""},
  };
}

}  // namespace

int main(int argc, char** argv) { return testing_support::WriteSeedFiles(argc, argv, Seeds); }
