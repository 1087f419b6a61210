// Code page 932 (Shift-JIS as Windows has it) against Unicode, by table: the
// same table on every platform, so that a name converted here comes out as
// the Windows build and the POSIX backend see it. The table holds Microsoft's
// form of the code page: the NEC row 13 and IBM extensions, the user-defined
// area (as private-use characters), and FULLWIDTH TILDE for 0x8160. Where a
// character has two codes, it encodes to the one Windows chooses. The JIS
// forms of the characters Microsoft's table maps differently (WAVE DASH
// U+301C, DOUBLE VERTICAL LINE, MINUS SIGN, EM DASH, the cent, pound and not
// signs) encode to the same codes as their Microsoft forms, as text written
// on other systems uses them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace czarchive {

/// UTF-8 to code page 932; nullopt when the text is not UTF-8 or a character
/// has no code in code page 932.
std::optional<std::string> Utf8ToCp932(std::string_view utf8);
/// The same for showing a name that does not convert: malformed bytes and
/// characters without a code become '?'.
std::string Utf8ToCp932Lenient(std::string_view utf8);

/// Code page 932 to UTF-16; nullopt when a byte sequence has no character.
std::optional<std::u16string> Cp932ToUtf16(std::string_view cp932);
/// UTF-16 to code page 932; nullopt when a character has no code (and for
/// an unpaired surrogate).
std::optional<std::string> Utf16ToCp932(std::u16string_view wide);

}  // namespace czarchive
