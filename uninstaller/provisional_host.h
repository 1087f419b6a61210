// Stand-in for the host notification until the shared library provides it:
// NotifyHost answers through a replaceable function (none: 0).
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

namespace uninstaller {

using HostAnswer = std::function<int32_t(uint32_t, std::string_view, std::string_view)>;
HostAnswer& ProvisionalHost();

}  // namespace uninstaller
