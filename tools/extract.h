// `orvpack extract`: a package's character files extracted exactly as the
// installer's extraction run does it, with the installer's archive reader.
#pragma once

#include <string_view>

#include "tools/findings.h"

namespace orvpack {

/// Extracts the first (entry count - 1 - pre-extraction items) entries into
/// `folder` (a core path; created when missing) with folders recreated and
/// times set, replacing existing files without asking. The reader shows its
/// own messages; false when it failed, or when the package cannot be read or
/// has an error finding (then nothing is written).
bool ExtractPackage(std::string_view package, std::string_view folder, Findings& findings);

}  // namespace orvpack
