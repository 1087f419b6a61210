// What the fuzz targets' seed writers share: the program's one argument is
// the folder to fill, and each seed is a named file of bytes.
#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

using SeedFiles = std::vector<std::pair<std::string, std::string>>;

/// The body of a seed writer's main: checks the arguments, makes the folder
/// and writes every seed into it. The exit code: 0, 1 when a file could not
/// be written, 2 on a usage error.
template <typename MakeSeeds>
int WriteSeedFiles(int argc, char** argv, MakeSeeds make_seeds) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::filesystem::create_directories(folder);
  for (const auto& [name, bytes] : SeedFiles(make_seeds())) {
    std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
      std::fprintf(stderr, "cannot write %s\n", (folder / name).c_str());
      return 1;
    }
  }
  return 0;
}

}  // namespace testing_support
