#include "tools/signature.h"

#include <gtest/gtest.h>

#include <functional>

#include "tools/test_support.h"

namespace orvpack {
namespace {

using namespace orvpack::fixtures;

void Put(std::string& bytes, size_t at, uint64_t value, int width) {
  for (int i = 0; i < width; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
}

/// The headers of a PE program as far as the data directories (PE32, or
/// PE32+ with `wide`): all a signing tool and the check read of a stub.
std::string PeStub(bool wide) {
  const size_t pe = 64, optional = pe + 24, directories = optional + (wide ? 112 : 96);
  std::string bytes(directories + 16 * 8 + 64, '\0');
  bytes[0] = 'M', bytes[1] = 'Z';
  Put(bytes, 0x3C, pe, 4);
  bytes.replace(pe, 4, std::string("PE\0\0", 4));
  Put(bytes, pe + 4, wide ? 0x8664 : 0x14c, 2);
  Put(bytes, pe + 20, directories - optional + 16 * 8, 2);  // size of the optional header
  Put(bytes, optional, wide ? 0x20b : 0x10b, 2);
  Put(bytes, optional + (wide ? 108 : 92), 16, 4);  // number of directories
  return bytes;
}

size_t SecurityEntry(const std::string& package) {
  const size_t optional = 64 + 24;
  return optional + (package[optional] == 0x0b && package[optional + 1] == 0x02 ? 112 : 96) + 4 * 8;
}

/// What a signing tool does: zero bytes up to an 8-byte boundary, then a
/// certificate table (revision 2.0, PKCS #7 signed data) of `payload` bytes,
/// named by the security directory.
void Sign(std::string& package, size_t payload, uint16_t revision = 0x0200) {
  package.resize((package.size() + 7) / 8 * 8, '\0');
  const size_t offset = package.size();
  std::string table(8 + payload, '\x5a');
  Put(table, 0, table.size(), 4);
  Put(table, 4, revision, 2);
  Put(table, 6, 2, 2);
  package += table;
  Put(package, SecurityEntry(package), offset, 4);
  Put(package, SecurityEntry(package) + 4, table.size(), 4);
}

struct TailCase {
  const char* title;
  bool wide;
  std::function<void(std::string&)> edit;
  const char* signature;  // the start of the "signature:" line
  const char* finding;    // the start of a finding line, or "" for none
  int code;
};

const TailCase kTailCases[] = {
    {"an unsigned PE32 package", false, [](std::string&) {}, "signature: none", "", kExitOk},
    {"a signed PE32 package", false, [](std::string& p) { Sign(p, 1500); },
     "signature: Authenticode, 1508 bytes", "", kExitOk},
    {"a signed PE32+ package", true, [](std::string& p) { Sign(p, 700); },
     "signature: Authenticode, 708 bytes", "", kExitOk},
    {"bytes appended to an unsigned package", false, [](std::string& p) { p += "trailer"; },
     "signature: none", "warning: package: 7 bytes that are not a signature", kExitOk},
    {"bytes between the archive and the signature", false,
     [](std::string& p) { p += std::string(8, 'x'); Sign(p, 100); },
     "signature: Authenticode, 108 bytes", "warning: package: 8 bytes that are not", kExitOk},
    {"bytes appended after signing", false,
     [](std::string& p) { Sign(p, 100); p += "more"; },
     "signature: Authenticode, 108 bytes", "warning: package: 4 bytes that are not", kExitOk},
    {"a certificate table of another revision", false,
     [](std::string& p) { Sign(p, 100, 0x0100); },
     "signature: none", "warning: signature: the stub's security directory", kExitOk},
    {"a signature too large for the installer to find the archive before it", false,
     [](std::string& p) { Sign(p, 70000); },
     "signature: Authenticode, 70008 bytes", "error: package: the archive's end record lies",
     kExitError},
};

TEST(PackageTail, CheckSaysWhetherAPackageIsSignedAndWhatElseFollowsTheArchive) {
  for (const TailCase& c : kTailCases) {
    SCOPED_TRACE(c.title);
    Sources sources;
    sources.dir.Write("stub.exe", PeStub(c.wide));
    std::string package = sources.Build();
    ASSERT_FALSE(package.empty());
    c.edit(package);
    sources.dir.Write("out.exe", package);

    Outcome run = RunCommand({"check", sources.dir.Native("out.exe").string()});
    EXPECT_TRUE(run.out.starts_with(std::string(c.signature))) << run.out;
    EXPECT_EQ(run.out.find("\nerror") == std::string::npos &&
                      run.out.find("\nwarning") == std::string::npos,
              *c.finding == '\0')
        << run.out;
    if (*c.finding) {
      EXPECT_NE(run.out.find(std::string("\n") + c.finding), std::string::npos) << run.out;
    }
    EXPECT_EQ(run.code, c.code) << run.out;
  }
}

TEST(PackageTail, ASignedPackageIsReadAsBuilt) {
  // The installer's library finds the archive in front of the signature.
  Sources sources;
  sources.dir.Write("stub.exe", PeStub(false));
  std::string package = sources.Build();
  ASSERT_FALSE(package.empty());
  const std::vector<std::string> built = NamesOf(EntriesOf(sources.dir.Path("out.exe")));
  Sign(package, 4000);
  sources.dir.Write("out.exe", package);
  EXPECT_EQ(NamesOf(EntriesOf(sources.dir.Path("out.exe"))), built);
  std::optional<PackageTail> tail = ReadPackageTail(sources.dir.Path("out.exe"));
  ASSERT_TRUE(tail);
  EXPECT_TRUE(tail->signed_package);
  EXPECT_EQ(tail->signature_offset + tail->signature_size, package.size());
  EXPECT_EQ(tail->stray_bytes, 0u);
}

}  // namespace
}  // namespace orvpack
