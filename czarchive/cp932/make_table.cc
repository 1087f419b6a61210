// Writes cp932_table.inc, the code page 932 table of czarchive/cp932.cc, from
// the C library's "CP932" converter (the one the POSIX backend uses), so that
// the core's table and the backend agree code for code:
//
//   c++ -O2 -o make_table czarchive/cp932/make_table.cc
//   ./make_table > czarchive/cp932/cp932_table.inc
//
// Not part of the build: the table is kept in the tree because the Windows
// build has no such converter to make it from.
#include <iconv.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

/// Converts with iconv; empty when the input has no conversion.
std::string Convert(const char* to, const char* from, const std::string& in) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return "";
  char* src = const_cast<char*>(in.data());
  size_t src_left = in.size();
  char buffer[16];
  char* dst = buffer;
  size_t dst_left = sizeof buffer;
  size_t result = iconv(cd, &src, &src_left, &dst, &dst_left);
  iconv_close(cd);
  if (result == static_cast<size_t>(-1) || src_left != 0) return "";
  return std::string(buffer, dst - buffer);
}

/// The UTF-16 unit a code decodes to; 0 when it has none (or more than one).
uint16_t Decode(unsigned code) {
  std::string bytes;
  if (code > 0xFF) bytes.push_back(static_cast<char>(code >> 8));
  bytes.push_back(static_cast<char>(code & 0xFF));
  std::string wide = Convert("UTF-16LE", "CP932", bytes);
  if (wide.size() != 2) return 0;
  return static_cast<uint16_t>(static_cast<unsigned char>(wide[0]) |
                               static_cast<unsigned char>(wide[1]) << 8);
}

/// The code a UTF-16 unit encodes to; 0 when it has none.
unsigned Encode(uint16_t unit) {
  std::string wide = {static_cast<char>(unit & 0xFF), static_cast<char>(unit >> 8)};
  std::string bytes = Convert("CP932", "UTF-16LE", wide);
  if (bytes.size() == 1) return static_cast<unsigned char>(bytes[0]);
  if (bytes.size() == 2)
    return static_cast<unsigned char>(bytes[0]) << 8 | static_cast<unsigned char>(bytes[1]);
  return 0;
}

bool IsLead(unsigned b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

}  // namespace

int main() {
  std::printf(
      "// Code page 932 (Microsoft's Shift-JIS with the NEC and IBM extensions and\n"
      "// the user-defined area), written by czarchive/cp932/make_table.cc from the C\n"
      "// library's CP932 converter. Do not edit by hand.\n\n");

  // kDoubleByte[lead][trail - 0x40]: the UTF-16 unit of each double-byte code,
  // 0 for none. Leads in order 0x81-0x9F, 0xE0-0xFC; trails 0x40-0xFC.
  std::printf("constexpr uint16_t kDoubleByte[60][189] = {\n");
  std::vector<unsigned> decode_only;
  for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
    if (!IsLead(lead)) continue;
    std::printf("    {");
    for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
      unsigned code = lead << 8 | trail;
      uint16_t unit = Decode(code);
      if (unit != 0 && Encode(unit) != code) decode_only.push_back(code);
      std::printf("0x%04X,%s", unit, (trail - 0x40) % 12 == 11 ? "\n     " : " ");
    }
    std::printf("},\n");
  }
  std::printf("};\n\n");

  // Codes that decode but are not what their character encodes to (the NEC
  // and IBM extensions hold some characters twice).
  std::printf("constexpr uint16_t kDecodeOnly[] = {\n");
  for (size_t i = 0; i < decode_only.size(); ++i)
    std::printf("%s0x%04X,%s", i % 10 == 0 ? "    " : "", decode_only[i],
                i % 10 == 9 || i + 1 == decode_only.size() ? "\n" : " ");
  std::printf("};\n\n");

  // Characters that encode to a double-byte code decoding to another one:
  // the JIS forms of the characters Microsoft's table maps differently (wave
  // dash, double vertical line, minus sign, cent, pound, not sign, em dash).
  // The converter's one-way mappings onto ASCII (yen sign to backslash,
  // overline to tilde) are left out: they would turn a character into a
  // path separator.
  std::printf("struct OneWay {\n  uint16_t unit, code;\n};\nconstexpr OneWay kEncodeOnly[] = {\n");
  for (unsigned unit = 0x80; unit <= 0xFFFF; ++unit) {
    if (unit >= 0xD800 && unit <= 0xDFFF) continue;
    unsigned code = Encode(static_cast<uint16_t>(unit));
    if (code <= 0xFF || Decode(code) == unit) continue;
    std::printf("    {0x%04X, 0x%04X},\n", unit, code);
  }
  std::printf("};\n");
  return 0;
}
