// A Windows executable image built in memory with a version resource, for
// the version reader's tests and its fuzz target's seeds (no test framework
// needed).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace installer::testing {

/// A Windows executable image just large enough to carry a version
/// resource: DOS header, PE headers, one .rsrc section with the resource tree
/// (type 16, name 1, language 0x0411) and a VS_VERSIONINFO block.
struct TVersionImage {
  std::string file_version = "1.1.0.0";
  /// The first translation entry (language, code page) and the key of the
  /// string table that holds FileVersion.
  uint16_t language = 0x0411, code_page = 0x03A4;
  std::string table_key = "041103A4";
  bool pe32_plus = false;
  bool with_version = true;

  static void Put16(std::string& b, uint16_t v) {
    b += static_cast<char>(v & 0xFF);
    b += static_cast<char>(v >> 8);
  }
  static void Put32(std::string& b, uint32_t v) {
    Put16(b, static_cast<uint16_t>(v & 0xFFFF));
    Put16(b, static_cast<uint16_t>(v >> 16));
  }
  static void Set32(std::string& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  }
  static void Pad4(std::string& b) {
    while (b.size() % 4) b += '\0';
  }
  /// One node of the version block; a text value (type 1) counts characters.
  static std::string Node(const std::string& key, const std::string& value, bool text,
                          const std::vector<std::string>& children) {
    std::string b(6, '\0');
    for (char c : key) Put16(b, static_cast<unsigned char>(c));
    Put16(b, 0);
    Pad4(b);
    b += value;
    Pad4(b);
    for (const std::string& child : children) {
      b += child;
      Pad4(b);
    }
    const uint16_t value_length =
        static_cast<uint16_t>(text ? value.size() / 2 : value.size());
    b[0] = static_cast<char>(b.size() & 0xFF), b[1] = static_cast<char>(b.size() >> 8);
    b[2] = static_cast<char>(value_length & 0xFF), b[3] = static_cast<char>(value_length >> 8);
    b[4] = text ? 1 : 0;
    return b;
  }
  static std::string Utf16z(const std::string& ascii) {
    std::string b;
    for (char c : ascii) Put16(b, static_cast<unsigned char>(c));
    Put16(b, 0);
    return b;
  }

  std::string VersionBlock() const {
    std::string fixed;
    Put32(fixed, 0xFEEF04BD);
    fixed.resize(52, '\0');
    std::string translation;
    Put16(translation, language);
    Put16(translation, code_page);
    const std::string strings = Node(
        "StringFileInfo", "", true,
        {Node(table_key, "", true, {Node("CompanyName", Utf16z("x"), true, {}),
                                    Node("FileVersion", Utf16z(file_version), true, {})})});
    const std::string vars =
        Node("VarFileInfo", "", true, {Node("Translation", translation, false, {})});
    return Node("VS_VERSION_INFO", fixed, false, {strings, vars});
  }

  std::string Bytes() const {
    const uint32_t rsrc_rva = 0x1000, raw = 0x200;
    // The resource section.
    std::string rsrc;
    auto directory = [&](uint32_t id, uint32_t offset) {
      rsrc += std::string(12, '\0');
      Put16(rsrc, 0);
      Put16(rsrc, 1);
      Put32(rsrc, id);
      Put32(rsrc, offset);
    };
    directory(16, 0x80000018);      // at 0x00: type RT_VERSION
    directory(1, 0x80000030);       // at 0x18: name 1
    directory(0x0411, 0x48);        // at 0x30: language, a leaf
    const std::string block = VersionBlock();
    Put32(rsrc, rsrc_rva + 0x58);   // at 0x48: the data entry
    Put32(rsrc, static_cast<uint32_t>(block.size()));
    Put32(rsrc, 0);
    Put32(rsrc, 0);
    rsrc += block;  // at 0x58

    std::string b = "MZ";
    b.resize(0x3C, '\0');
    Put32(b, 0x40);
    b += std::string("PE\0\0", 4);
    const uint16_t optional_size = pe32_plus ? 240 : 224;
    Put16(b, pe32_plus ? 0x8664 : 0x14C);
    Put16(b, 1);  // one section
    Put32(b, 0);
    Put32(b, 0);
    Put32(b, 0);
    Put16(b, optional_size);
    Put16(b, 0x0102);
    const size_t optional_at = b.size();
    b.resize(optional_at + optional_size, '\0');
    b[optional_at] = 0x0B, b[optional_at + 1] = pe32_plus ? 0x02 : 0x01;
    const size_t count_at = pe32_plus ? 108 : 92, dirs_at = pe32_plus ? 112 : 96;
    Set32(b, optional_at + count_at, 16);
    if (with_version) {
      Set32(b, optional_at + dirs_at + 16, rsrc_rva);
      Set32(b, optional_at + dirs_at + 20, static_cast<uint32_t>(rsrc.size()));
    }
    // The section header.
    std::string section = ".rsrc";
    section.resize(8, '\0');
    Put32(section, static_cast<uint32_t>(rsrc.size()));
    Put32(section, rsrc_rva);
    Put32(section, static_cast<uint32_t>(rsrc.size()));
    Put32(section, raw);
    section.resize(40, '\0');
    b += section;
    b.resize(raw, '\0');
    b += rsrc;
    return b;
  }
};

}  // namespace installer::testing
