// A private scratch folder for one native test, removed with everything in it
// when the test ends. Gives both the Windows-style path the core uses (the
// POSIX backend maps "\tmp\x" to "/tmp/x") and the native path for checks.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace testing_support {

class ScratchDir {
 public:
  ScratchDir() {
    std::string templ = (std::filesystem::temp_directory_path() / "orvela-test-XXXXXX").string();
    native_ = mkdtemp(templ.data());
  }
  ~ScratchDir() {
    std::error_code ignored;
    // Read-only files and folders left by a test must not stop the clean-up.
    for (auto& entry : std::filesystem::recursive_directory_iterator(native_, ignored))
      std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(native_, ignored);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  /// The folder as the core names it, ending with a backslash, followed by rel
  /// (whose slashes become backslashes).
  std::string Path(std::string rel = "") const {
    std::string p = native_ + "/" + rel;
    for (char& c : p)
      if (c == '/') c = '\\';
    return p;
  }
  /// The native path of rel inside the folder.
  std::filesystem::path Native(const std::string& rel = "") const {
    return std::filesystem::path(native_) / rel;
  }
  /// Writes a file (creating its folders) and returns its native path.
  std::filesystem::path Write(const std::string& rel, const std::string& bytes) const {
    std::filesystem::path p = Native(rel);
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
  }
  /// The whole contents of a file, or "<missing>".
  std::string Read(const std::string& rel) const {
    std::ifstream in(Native(rel), std::ios::binary);
    if (!in) return "<missing>";
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }

 private:
  std::string native_;
};

}  // namespace testing_support
