// What orvpack tells an author: errors (the package will fail or misbehave at
// a user's machine) and warnings (the installer will quietly pass something
// over), each naming the key or entry concerned.
#pragma once

#include <string>
#include <vector>

namespace orvpack {

enum class Severity { kError, kWarning };

struct Finding {
  Severity severity;
  std::string subject;  // a key ("[options] Vendor") or an entry name, in UTF-8
  std::string text;     // plain English, no trailing full stop needed
};

using Findings = std::vector<Finding>;

/// "error: <subject>: <text>" or "warning: ...", one line without its line end.
std::string FormatFinding(const Finding& finding);

/// True when any finding is an error.
bool HasError(const Findings& findings);

}  // namespace orvpack
