/*
 * Holds the process-wide Services table and lets tests replace parts of it for a scope.
 */
#include "platform/platform.h"

namespace platform {

Services& Current() {
  static Services services = RealServices();
  return services;
}

ScopedServices::ScopedServices(const Services& replacement) : saved_(Current()) {
  Services& current = Current();
  // Only non-null members replace the current ones. The destructor restores the whole saved table,
  // undoing any changes made meanwhile too.
  if (replacement.fs) current.fs = replacement.fs;
  if (replacement.registry) current.registry = replacement.registry;
  if (replacement.ui) current.ui = replacement.ui;
  if (replacement.shell) current.shell = replacement.shell;
  if (replacement.system) current.system = replacement.system;
  if (replacement.desktop) current.desktop = replacement.desktop;
}

ScopedServices::~ScopedServices() { Current() = saved_; }

}  // namespace platform
