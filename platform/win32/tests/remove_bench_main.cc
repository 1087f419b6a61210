// The bare deletion loop that bench/remove-wine-bench.sh measures the
// uninstaller's removal against: DeleteFileW on every path of a list, one
// after another, and nothing else.
//
//   remove_bench.exe LIST
//
// LIST holds one Windows path a line, UTF-8, lines ended by LF or CR LF.
// Exit code 1 when the list cannot be read or a file could not be deleted.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "platform/win32/windows_support.h"

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) {
    std::fputs("usage: remove_bench.exe LIST\n", stderr);
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) return 1;
  // Read and converted first: the timed part that matters is the loop.
  std::vector<std::wstring> paths;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    const int n = MultiByteToWideChar(CP_UTF8, 0, line.data(), static_cast<int>(line.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, line.data(), static_cast<int>(line.size()), wide.data(), n);
    paths.push_back(std::move(wide));
  }
  int failed = 0;
  for (const std::wstring& path : paths)
    if (!DeleteFileW(path.c_str())) ++failed;
  if (failed) std::fprintf(stderr, "%d of %zu files not deleted\n", failed, paths.size());
  return failed ? 1 : 0;
}
