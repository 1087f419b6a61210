// Text conversion at the edge of the POSIX backend: the core's code-page-932
// bytes against the UTF-8 the Linux system uses and the UTF-16 of the Win32
// interfaces. Built on iconv's "CP932", which follows Microsoft's table.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform::posix {

/// Code page 932 to UTF-8; nullopt when a byte sequence has no character.
std::optional<std::string> AnsiToUtf8(std::string_view ansi);
/// UTF-8 to code page 932, exactly; nullopt when a character has no code
/// there, or only the code of another character (U+00A5 and 0x5C).
std::optional<std::string> Utf8ToAnsi(std::string_view utf8);

/// Code page 932 to UTF-16; nullopt when a byte sequence has no character.
std::optional<std::u16string> AnsiToUtf16(std::string_view ansi);
/// UTF-16 to code page 932, exactly (as Utf8ToAnsi).
std::optional<std::string> Utf16ToAnsi(std::u16string_view wide);
/// UTF-8 to UTF-16; nullopt on malformed input.
std::optional<std::u16string> Utf8ToUtf16(std::string_view utf8);

/// The lenient forms, as MultiByteToWideChar and WideCharToMultiByte behave
/// without error flags: a byte that starts no character becomes U+30FB (the
/// code page's default Unicode character), a character without a code
/// becomes '?'.
std::u16string AnsiToUtf16Lenient(std::string_view ansi);
std::string Utf16ToAnsiLenient(std::u16string_view wide);
/// For messages only: a UTF-8 text with no exact code-page-932 form shown
/// in code page 932, each character (UTF-16 unit) without an exact code and
/// each byte that is not UTF-8 as '?'. Nothing may be named by it.
std::string AnsiStandIn(std::string_view utf8);
/// For display only (message boxes on standard error): code page 932 to
/// UTF-8 with undecodable bytes shown as U+FFFD.
std::string AnsiToUtf8Lenient(std::string_view ansi);

}  // namespace platform::posix
