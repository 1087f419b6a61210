// The host notification protocol: the message numbers and NotifyHost.
#pragma once

#include <cstdint>
#include <string_view>

inline constexpr uint32_t WM_CHARACTER_INSTALLED = 1031;
inline constexpr uint32_t WM_CHARACTER_RUNNING = 1032;
inline constexpr uint32_t WM_CHARACTER_UNINSTALLED = 1033;

/// Publishes "<vendor>|<type>" and sends `message` to every host window;
/// the sum of their replies, 0 when there is none.
int32_t NotifyHost(uint32_t message, std::string_view vendor, std::string_view type);
