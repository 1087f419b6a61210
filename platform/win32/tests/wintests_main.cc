// The Windows-side test program. Before any test runs it makes sure that
// windows can be created. Under Wine the first window of a session starts the
// desktop process and waits ten seconds for it; a program whose first window
// comes before that process is ready (on a busy machine) can be left without
// a display driver, and then every window it makes fails. A child of this
// program takes that risk instead, as often as needed.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <string_view>

#include "platform/win32/tests/ui_driver.h"
#include "platform/win32/windows_support.h"

namespace {

constexpr std::string_view kProbe = "--desktop-probe";

/// Whether this process can create a top-level window.
bool CanCreateWindow() {
  HWND window = CreateWindowExW(0, L"STATIC", L"probe", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
  if (!window) return false;
  DestroyWindow(window);
  return true;
}

/// Runs this program as a probe until one creates a window, for at most a
/// minute; the number of probes run, or nullopt when none succeeded.
std::optional<int> AwaitDesktop() {
  wchar_t self[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  int probes = 0;
  do {
    ++probes;
    wintest::ui::Process probe = wintest::ui::Process::Start(self, {std::wstring(kProbe.begin(), kProbe.end())});
    if (!probe.Started()) return std::nullopt;
    if (probe.WaitForExit(std::chrono::minutes(1)) == 0u) return probes;
  } while (std::chrono::steady_clock::now() < deadline);
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && argv[1] == kProbe) return CanCreateWindow() ? 0 : 1;
  std::optional<int> probes = AwaitDesktop();
  if (!probes) {
    std::fprintf(stderr, "no window could be created on this desktop within a minute\n");
    return 1;
  }
  if (*probes > 1) std::fprintf(stderr, "the desktop was ready after %d probes\n", *probes);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
