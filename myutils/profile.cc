// The profile routines: reads and writes of the current ini file and section,
// which SelectProfile sets for every later call of the process.

#include <optional>
#include <string>

#include "myutils/MyUtils.h"
#include "myutils/inifile.h"

namespace {

/// The size passed with the 32,771-byte buffer of ProfileReadStr: values are
/// cut to 32,769 bytes.
constexpr uint32_t kProfileBufferSize = 32770;

/// The current file and section. Process-wide and unlocked: the programs
/// call the profile routines from their one thread.
std::string& ProfileFile() {
  static std::string file;
  return file;
}

std::string& ProfileSection() {
  static std::string section;
  return section;
}

/// The text up to its first NUL, as a call taking a C string sees it.
std::string_view AsCString(std::string_view text) { return text.substr(0, text.find('\0')); }

}  // namespace

void SelectProfile(std::string_view file, std::string_view section) {
  ProfileFile() = AsCString(file);
  ProfileSection() = AsCString(section);
}

std::string ProfileReadStr(std::string_view key, std::string_view def) {
  std::string text = IniReadString(ProfileFile(), ProfileSection(), AsCString(key), AsCString(def),
                                   kProfileBufferSize);
  // The caller's buffer is read as a C string.
  text.resize(AsCString(text).size());
  return text;
}

void ProfileWriteStr(std::string_view key, std::string_view value) {
  // An empty value is passed as a null pointer, which deletes the key.
  std::optional<std::string_view> written;
  if (!value.empty()) written = AsCString(value);
  IniWriteString(ProfileFile(), ProfileSection(), AsCString(key), written);
}

std::vector<std::string> ProfileReadNumbered(std::string_view prefix) {
  std::vector<std::string> values =
      IniReadNumbered(ProfileFile(), ProfileSection(), AsCString(prefix), kProfileBufferSize);
  // Each read as a C string; one that begins with its NUL ends the list, as
  // an empty value would.
  for (size_t n = 0; n < values.size(); ++n) {
    values[n].resize(AsCString(values[n]).size());
    if (values[n].empty()) {
      values.resize(n);
      break;
    }
  }
  return values;
}

int ProfileReadInt(std::string_view key, int def) {
  return IniReadInt(ProfileFile(), ProfileSection(), AsCString(key), def);
}
