// Shared pieces of the archive reader's native tests: packages built with the
// ZIP writer, a scratch folder, and a message box that records what it shows.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "czarchive/czarchive.h"
#include "platform/platform.h"
#include "platform/testing/fakes.h"
#include "tests/scratch.h"
#include "tools/zipwriter.h"

namespace czarchive::testing {

using orvpack::ZipEntry;

using orvpack::Entry;

/// A ZIP of the entries behind `stub` (the executable part of a package).
inline std::string Package(const std::vector<ZipEntry>& entries, std::string stub = "",
                           orvpack::ZipOptions options = {}) {
  orvpack::AppendZip(stub, entries, options);
  return stub;
}

/// A message text as the archiver shows it: a fixed text and the path.
inline std::string Text(const char* fixed, std::string_view path = "") {
  return std::string(fixed) + std::string(path);
}

/// A scratch folder with package.zip in it and "out\" as the destination;
/// message boxes are recorded and answered with their first button.
class ArchiverTest : public ::testing::Test {
 protected:
  /// Writes the package into the scratch folder; its path as the core names it.
  std::string WritePackage(const std::string& bytes, const std::string& name = "package.zip") {
    scratch.Write(name, bytes);
    return scratch.Path(name);
  }
  /// The destination folder, ending with a backslash.
  std::string Dest() const { return scratch.Path("out/"); }

  /// The texts of every message box shown so far.
  std::vector<std::string> Shown() const {
    std::vector<std::string> texts;
    for (const auto& m : ui.shown) texts.push_back(m.text);
    return texts;
  }

  /// Every file and folder in the scratch folder, as sorted relative native
  /// paths (folders end with "/").
  std::vector<std::string> Tree() const {
    std::vector<std::string> found;
    for (const auto& e : std::filesystem::recursive_directory_iterator(scratch.Native())) {
      std::string rel = std::filesystem::relative(e.path(), scratch.Native()).string();
      found.push_back(e.is_directory() ? rel + "/" : rel);
    }
    std::sort(found.begin(), found.end());
    return found;
  }

  testing_support::ScratchDir scratch;
  platform::testing::RecordingUserInterface ui;
  platform::ScopedServices services{{nullptr, nullptr, &ui, nullptr, nullptr}};
};

}  // namespace czarchive::testing
