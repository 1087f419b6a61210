// Keys written one by one, then read back one by one, through the profile
// routines into a file of a scratch folder: item0 .. item<N-1>, as the
// installer records the files it extracted. The time per key must stay flat
// as N grows (each call O(1), never a pass over the whole file); the
// complexity fit at the end of each group says so.
//
//   build/<dir>/myutils/inifile_bench [--benchmark_filter=Write]
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "myutils/MyUtils.h"
#include "myutils/inifile.h"
#include "tests/scratch.h"

namespace {

constexpr char kSection[] = "INSTALLEDFILE";
constexpr char kValue[] = "vendor\\type\\shell\\surface0123.png";

std::vector<std::string> Keys(int64_t n) {
  std::vector<std::string> keys;
  for (int64_t i = 0; i < n; ++i) keys.push_back("item" + std::to_string(i));
  return keys;
}

/// Writes every key into a new file per round. `after` is put into the file
/// first, after the section: a non-empty one makes every key go in before
/// the rest of the file instead of at its end.
void WriteKeys(benchmark::State& state, const std::string& after) {
  testing_support::ScratchDir scratch;
  const std::vector<std::string> keys = Keys(state.range(0));
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const std::string name = std::to_string(round++) + ".ini";
    scratch.Write(name, std::string("[") + kSection + "]\r\n" + after);
    SelectProfile(scratch.Path(name), kSection);
    state.ResumeTiming();
    for (const std::string& key : keys) ProfileWriteStr(key, kValue);
  }
  SelectProfile("", "");
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetComplexityN(state.range(0));
}

void BM_WriteKeysAtTheEnd(benchmark::State& state) { WriteKeys(state, ""); }

void BM_WriteKeysBeforeAnotherSection(benchmark::State& state) {
  WriteKeys(state, "[options]\r\nAppName=sample\r\nInstallMode=0\r\n");
}

/// Reads every key of a file written beforehand; each round starts with the
/// file not yet read, so it includes one read of the whole file.
void BM_ReadKeys(benchmark::State& state) {
  testing_support::ScratchDir scratch;
  const std::vector<std::string> keys = Keys(state.range(0));
  SelectProfile(scratch.Path("r.ini"), kSection);
  for (const std::string& key : keys) ProfileWriteStr(key, kValue);
  for (auto _ : state) {
    IniForgetFiles();
    for (const std::string& key : keys) benchmark::DoNotOptimize(ProfileReadStr(key, ""));
  }
  SelectProfile("", "");
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetComplexityN(state.range(0));
}

#define KEY_COUNTS Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN)
BENCHMARK(BM_WriteKeysAtTheEnd)->KEY_COUNTS;
BENCHMARK(BM_WriteKeysBeforeAnotherSection)->KEY_COUNTS;
BENCHMARK(BM_ReadKeys)->KEY_COUNTS;

}  // namespace

BENCHMARK_MAIN();
