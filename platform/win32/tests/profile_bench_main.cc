// Keys item0 ... itemN-1 written one by one into a new section, then read
// back one by one, through the project's ini engine and through the system's
// own profile calls, each on a file of its own in the temporary folder.
// Prints the wall time of each phase for N = 1,000, 2,000 and 4,000, and
// fails (exit code 1) when the two files differ or a value reads back wrong.
//
//   profile_bench.exe [N...]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "myutils/inifile.h"
#include "platform/win32/windows_support.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(const std::function<void()>& work) {
  Clock::time_point start = Clock::now();
  work();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

std::string Key(int n) { return "item" + std::to_string(n); }
std::string Value(int n) { return "AB\\CD-01\\file" + std::to_string(n) + ".txt"; }

std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

/// One engine's run; false when a value read back is wrong.
struct Run {
  double write_seconds = 0;
  double read_seconds = 0;
  bool correct = true;
};

Run Measure(const std::string& file, int count,
            const std::function<void(const std::string&, const std::string&)>& write,
            const std::function<std::string(const std::string&)>& read) {
  DeleteFileA(file.c_str());
  Run run;
  run.write_seconds = Seconds([&] {
    for (int n = 0; n < count; ++n) write(Key(n), Value(n));
  });
  run.read_seconds = Seconds([&] {
    for (int n = 0; n < count; ++n) run.correct &= read(Key(n)) == Value(n);
  });
  return run;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> counts;
  for (int i = 1; i < argc; ++i) counts.push_back(std::atoi(argv[i]));
  if (counts.empty()) counts = {1000, 2000, 4000};

  char temp[MAX_PATH];
  GetTempPathA(sizeof temp, temp);
  const std::string engine_file = std::string(temp) + "profile-bench-engine.ini";
  const std::string api_file = std::string(temp) + "profile-bench-api.ini";
  constexpr char kSection[] = "INSTALLEDFILE";

  std::printf("%8s  %22s  %22s\n", "keys", "engine write / read", "system write / read");
  bool ok = true;
  for (int count : counts) {
    IniForgetFiles();
    Run engine = Measure(
        engine_file, count,
        [&](const std::string& key, const std::string& value) {
          IniWriteString(engine_file, kSection, key, value);
        },
        [&](const std::string& key) {
          return IniReadString(engine_file, kSection, key, "", 32770);
        });
    Run api = Measure(
        api_file, count,
        [&](const std::string& key, const std::string& value) {
          WritePrivateProfileStringA(kSection, key.c_str(), value.c_str(), api_file.c_str());
        },
        [&](const std::string& key) {
          char buffer[32771] = {};
          GetPrivateProfileStringA(kSection, key.c_str(), "", buffer, 32770, api_file.c_str());
          return std::string(buffer);
        });
    const bool same = Contents(engine_file) == Contents(api_file);
    ok &= engine.correct && api.correct && same;
    std::printf("%8d  %9.3f s / %7.3f s  %9.3f s / %7.3f s%s\n", count, engine.write_seconds,
                engine.read_seconds, api.write_seconds, api.read_seconds,
                same ? "" : "  (files differ)");
  }
  DeleteFileA(engine_file.c_str());
  DeleteFileA(api_file.c_str());
  return ok ? 0 : 1;
}
