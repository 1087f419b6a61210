// UTF-8, decoded and encoded one character at a time: the one decoder of the
// code, for texts from packages and command lines and for the registry files
// of a Wine prefix. Platform-free.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

/// How much of UTF-8's rules a decoding holds the text to.
enum class Utf8Check {
  /// Well-formed UTF-8 only: overlong forms, surrogates, values past
  /// U+10FFFF and the lead bytes that can only start them (0xC0, 0xC1,
  /// 0xF5 to 0xFF) are not characters. For names that become paths.
  kStrict,
  /// Only the framing counts: a lead byte followed by the continuation bytes
  /// it announces is one character, whatever value they spell (overlong
  /// forms and surrogates give theirs); a value past U+10FFFF is U+FFFD.
  /// For texts that are shown or compared, never named by.
  kFraming,
};

/// Decodes one character at text[i] (i < text.size()) and moves i past it.
/// nullopt, i unchanged, when the bytes there are no character under
/// `check` (a stray continuation byte, a cut-off sequence, ...).
std::optional<char32_t> DecodeUtf8(std::string_view text, size_t& i, Utf8Check check);

/// Appends the UTF-8 form of a character.
void AppendUtf8(std::string& out, char32_t c);

}  // namespace platform
