// Text conversions orvpack needs at its edges: the author's machine speaks
// UTF-8, the package and the installer speak code page 932 (Shift-JIS). The
// code-page side goes through the platform's conversion, so orvpack agrees
// with the programs that will read the package.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orvpack {

/// UTF-8 to UTF-16; nullopt on malformed input (also overlong forms and
/// surrogates written in UTF-8).
std::optional<std::u16string> Utf8ToUtf16(std::string_view utf8);
/// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view wide);

/// UTF-8 to code page 932; nullopt when the text is not UTF-8 or a character
/// has no code in code page 932.
std::optional<std::string> Utf8ToSjis(std::string_view utf8);
/// Code page 932 to UTF-8, for showing names and values to the author. Bytes
/// that start no character come out as U+30FB, as Windows shows them.
std::string SjisToUtf8(std::string_view sjis);

/// True when every character is a well-formed Shift-JIS sequence: single
/// bytes, or a lead byte (0x81-0x9F, 0xE0-0xFC) followed by a trail byte
/// (0x40-0x7E, 0x80-0xFC).
bool IsWellFormedSjis(std::string_view text);

/// True when the text is well-formed UTF-8 and holds at least one character
/// outside ASCII: text written as UTF-8 rather than Shift-JIS.
bool LooksLikeUtf8(std::string_view text);

/// A command-line argument as the core names it. An argument in UTF-8 (a
/// Linux shell) is converted; anything else is taken as code page 932 already
/// (the Windows program receives its arguments in the ANSI code page).
/// nullopt when a UTF-8 argument has a character without a Shift-JIS code.
std::optional<std::string> ArgumentToCore(std::string_view argument);

}  // namespace orvpack
