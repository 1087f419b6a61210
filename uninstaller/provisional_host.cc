/*
 * Keeps one process-wide callback that NotifyHost forwards every message to; with none set,
 * NotifyHost returns 0.
 */
#include "uninstaller/provisional_host.h"

#include "myutils/commcnst.h"

namespace uninstaller {

HostAnswer& ProvisionalHost() {
  static HostAnswer answer;
  return answer;
}

}  // namespace uninstaller

int32_t NotifyHost(uint32_t message, std::string_view vendor, std::string_view type) {
  auto& answer = uninstaller::ProvisionalHost();
  return answer ? answer(message, vendor, type) : 0;
}
