#include "tools/sourcetree.h"

#include <algorithm>
#include <memory>

#include "myutils/MyUtils.h"
#include "platform/platform.h"
#include "tools/textcodec.h"

namespace orvpack {
namespace {

bool CollectLevel(const std::string& folder, const std::string& prefix,
                  std::vector<SourceFile>& files, Findings& findings) {
  std::vector<platform::DirEntry> children;
  bool listed = platform::Current().fs->ListDirectory(
      folder, [&](const platform::DirEntry& e) { children.push_back(e); });
  if (!listed) {
    findings.push_back({Severity::kError, SjisToUtf8(folder), "cannot read this folder"});
    return false;
  }
  std::sort(children.begin(), children.end(),
            [](const platform::DirEntry& a, const platform::DirEntry& b) { return a.name < b.name; });
  bool complete = true;
  for (const platform::DirEntry& child : children) {
    if (!child.exact_name) {
      // Its stand-in name could be another file's: it is neither read nor
      // entered, and the package cannot be made.
      findings.push_back({Severity::kError, SjisToUtf8(folder + "\\" + child.name),
                          "has a name that Shift-JIS cannot hold exactly (shown with '?')"});
      complete = false;
      continue;
    }
    // A separator in a name (a Linux name may hold a backslash) would make
    // the path and the entry name another file. Dot names, wildcards and
    // colons are left to the entry check, which names them.
    if (LastCharPos('\\', child.name) != 0 || LastCharPos('/', child.name) != 0) {
      findings.push_back({Severity::kError, SjisToUtf8(folder + "\\" + child.name),
                          "has a name no Windows file can have (it holds a separator)"});
      complete = false;
      continue;
    }
    SourceFile file;
    file.path = folder + "\\" + child.name;
    file.is_folder = (child.attributes & platform::kAttrDirectory) != 0;
    file.name = prefix + child.name + (file.is_folder ? "/" : "");
    files.push_back(file);
    if (file.is_folder && !CollectLevel(file.path, file.name, files, findings)) return false;
  }
  return complete;
}

}  // namespace

bool CollectSourceFiles(std::string_view folder, std::vector<SourceFile>& files,
                        Findings& findings) {
  return CollectLevel(StripTrailingSlash(folder), "", files, findings);
}

bool ReadWholeFile(std::string_view path, std::string& contents, platform::FileTime* last_write) {
  std::unique_ptr<platform::File> file =
      platform::Current().fs->Open(path, platform::OpenMode::kReadShared);
  if (!file) return false;
  if (last_write && !file->GetTimes(nullptr, nullptr, last_write)) return false;
  int64_t size = file->Size();
  if (size < 0) return false;
  contents.assign(static_cast<size_t>(size), '\0');
  size_t done = 0;
  while (done < contents.size()) {
    int64_t n = file->Read(contents.data() + done, contents.size() - done);
    if (n <= 0) return false;  // an error, or the file shrank while being read
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace orvpack
