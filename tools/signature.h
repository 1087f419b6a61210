// What follows a package's archive. A package is signed after it is built:
// Authenticode puts the signature (the PE file's certificate table, named by
// its security directory) after the appended ZIP, at the end of the file.
// Anything else after the archive was added by some other tool, and moves
// the archive away from the end where the installer looks for it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tools/findings.h"

namespace orvpack {

struct PackageTail {
  uint64_t file_size = 0;
  /// The first byte after the ZIP's end record (and its comment).
  uint64_t archive_end = 0;
  /// Where the end record starts.
  uint64_t end_record = 0;
  /// The stub's security directory names a certificate table of the
  /// Authenticode kind (revision 2.0, PKCS #7 signed data) that ends at the
  /// end of the file.
  bool signed_package = false;
  uint64_t signature_offset = 0;
  uint64_t signature_size = 0;
  /// The security directory names something, but not such a table.
  bool broken_signature = false;
  /// Bytes between the archive and the signature (or the end of the file)
  /// other than the up to 7 zero bytes that align a certificate table.
  uint64_t stray_bytes = 0;
};

/// Reads the stub's PE headers and the file's tail. nullopt when the file
/// cannot be read or holds no ZIP end record (ReadPackage says why).
std::optional<PackageTail> ReadPackageTail(std::string_view path);

/// "signature: ..." - whether the package is signed, for `orvpack check`.
std::string DescribeSignature(const PackageTail& tail);

/// Warnings and errors about what follows the archive.
void CheckPackageTail(const PackageTail& tail, Findings& findings);

}  // namespace orvpack
