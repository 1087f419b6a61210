// `orvpack build`: a self-extracting package from an installer stub, the
// character's folder, the setup file and the files it pre-extracts.
#pragma once

#include <string>
#include <vector>

#include "tools/findings.h"

namespace orvpack {

struct BuildRequest {
  std::string stub;              // the installer executable (core paths, all of them)
  std::string files;             // the folder holding the character's files
  std::string setup;             // the setup file
  std::vector<std::string> pre;  // files the setup file pre-extracts
  std::string output;            // the package to write
};

/// Writes the package: the stub's bytes followed by a ZIP laid out as
/// PlanPackage says, every entry deflated and dated with its file's
/// last-write time (a folder with the newest time found below it). Refuses
/// (writes nothing, returns false) when an entry name would be refused by the
/// installer or cannot be a Windows file name, or an input cannot be read.
/// Warnings go to findings too. The same inputs give the same bytes.
bool BuildPackage(const BuildRequest& request, Findings& findings);

}  // namespace orvpack
