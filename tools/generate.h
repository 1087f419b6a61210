// `orvpack generate`: a synthetic package for benchmarks, made from a seed
// alone so that every machine builds the same bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "tools/findings.h"

namespace orvpack {

struct GenerateRequest {
  uint32_t files = 2000;      // character files (folder entries come on top)
  uint32_t max_size = 60000;  // largest file, in bytes; sizes are uniform in 0..max_size
  uint64_t seed = 1;
  uint32_t per_folder = 100;  // files per folder
  // With change_seed: every change_every-th file (counting from one) gets
  // other contents, drawn from change_seed, and a later time; the rest stay
  // byte for byte as `seed` makes them. A package to update a character
  // installed from the unchanged one with.
  std::optional<uint64_t> change_seed;
  uint32_t change_every = 100;
  std::string stub;           // optional executable to put in front (a core path)
  std::string output;         // the package to write (a core path)
};

/// Writes a package of a character "BE"/"NC" whose files lie in folders
/// BE/NC/dNNN/, every third file incompressible noise and the rest text-like,
/// followed by a setup file and a pre-extracted dropfig.ex_. Deterministic:
/// the same request makes the same bytes.
bool GeneratePackage(const GenerateRequest& request, Findings& findings);

}  // namespace orvpack
