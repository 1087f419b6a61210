#include "tools/extract.h"

#include <string>

#include "czarchive/czarchive.h"
#include "myutils/MyUtils.h"
#include "tools/inspect.h"

namespace orvpack {

bool ExtractPackage(std::string_view package, std::string_view folder, Findings& findings) {
  // The number of entries to install depends on the setup file's list, as
  // at start-up; a package without one installs all but its last entry.
  PackageView view;
  SetupValues setup;
  // A package the installer cannot start (no setup file) is installed by
  // neither: nothing is written.
  if (!LoadPackage(package, view, setup, findings) || HasError(findings)) return false;
  const long count = static_cast<long>(view.entries.size()) - 1 -
                     static_cast<long>(setup.items.size());
  if (count <= 0) {
    findings.push_back({Severity::kError, "package", "holds nothing to install"});
    return false;
  }

  std::string destination(folder);
  if (!EndsWithSlash(destination, static_cast<int>(destination.size()))) destination += '\\';
  // The reader takes a folder name of one or two bytes for a drive, there
  // already, and never makes it: a relative folder is named from the current
  // one ("y" as ".\y"), which makes every name in it long enough.
  const bool absolute = destination[0] == '\\' || (destination.size() > 1 && destination[1] == ':');
  if (!absolute) destination.insert(0, ".\\");

  TZlibArchiver archiver(package);
  archiver.SetConfirmOverwrite(false);
  archiver.SetUseFolders(true);
  if (archiver.OpenArchive() == 0) return false;
  std::string name;
  int step = 1;
  for (long k = 0; k < count && step == 1; ++k) step = archiver.ExtractNext(name, destination);
  // After -1 the reader has closed the archive itself.
  if (step != -1) archiver.CloseArchive();
  return step != 0;
}

}  // namespace orvpack
