// The host notification protocol (declaration; stand-in until the shared
// library's own version lands).
#pragma once

#include <cstdint>
#include <string_view>

inline constexpr uint32_t WM_CHARACTER_INSTALLED = 1031;
inline constexpr uint32_t WM_CHARACTER_RUNNING = 1032;
inline constexpr uint32_t WM_CHARACTER_UNINSTALLED = 1033;

/// Publishes "<vendor>|<type>" and sends message to every host window; the
/// sum of the replies, 0 when there is no host window.
int32_t NotifyHost(uint32_t message, std::string_view vendor, std::string_view type);
