// The lower-casing of CharLowerBuffA on a code-page-932 system.
#pragma once

#include <string>
#include <string_view>

namespace platform::posix {

/// Lower-cases ASCII A-Z and the double-byte capitals that have a small form
/// in code page 932 (full-width Latin, Greek, Cyrillic, Roman numerals);
/// everything else, the second bytes of double-byte characters included, is
/// left as it is. The result has the length of the text.
std::string LowerCp932(std::string_view text);

}  // namespace platform::posix
