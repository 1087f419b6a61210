/*
 * Renders a finding as one prefixed line, leaving out the subject part when it is empty, and tells
 * whether a list holds any error.
 */
#include "tools/findings.h"

#include <algorithm>

namespace orvpack {

std::string FormatFinding(const Finding& finding) {
  std::string line = finding.severity == Severity::kError ? "error: " : "warning: ";
  if (!finding.subject.empty()) line += finding.subject + ": ";
  return line + finding.text;
}

bool HasError(const Findings& findings) {
  return std::any_of(findings.begin(), findings.end(),
                     [](const Finding& f) { return f.severity == Severity::kError; });
}

}  // namespace orvpack
