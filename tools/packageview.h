// A package's entries as the installer sees them: in central-directory order,
// read with the same library and file access the installer uses, and looked
// up by name with the installer's matching rule.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/findings.h"
#include "tools/zipwriter.h"

namespace orvpack {

inline constexpr char kSetupEntryName[] = "$preextractdir$/_$$$setting$$$_.ini";

struct PackageEntry {
  // As the installer uses it: code page 932, "/" between folders. A name
  // flagged as UTF-8 is converted; one that has no code-page-932 form has
  // '?' for what does not convert (and name_converts is false).
  std::string name;
  bool utf8_name = false;  // general-purpose flag bit 11 was set
  bool name_converts = true;
  uint16_t method = 8;
  uint16_t flags = 0;
  DosDateTime time;
  uint64_t size = 0;  // uncompressed
  // Where the library finds the entry again without walking the directory.
  uint64_t directory_offset = 0;
  uint64_t number = 0;
};

struct PackageView {
  std::vector<PackageEntry> entries;

  /// The index of the entry the installer finds for a name given with "\" or
  /// "/": the first in directory order whose name has the same length and the
  /// same bytes once 'a'-'z' are folded to 'A'-'Z'. -1 for none, and for a
  /// name of 256 bytes or more (the library refuses it).
  int Locate(std::string_view name) const;
};

/// True when two names match under the installer's lookup rule.
bool SameEntryName(std::string_view a, std::string_view b);

/// Reads a package's directory (a core path). False, with an error finding,
/// when the installer could not open it either.
bool ReadPackage(std::string_view path, PackageView& view, Findings& findings);

/// Reads the contents of an entry that ReadPackage listed; false when that
/// fails (a damaged entry or a CRC mismatch).
bool ReadPackageEntry(std::string_view path, const PackageEntry& entry, std::string& contents);

}  // namespace orvpack
