// Stand-in for the host notification protocol: no host window is found.
#include "myutils/commcnst.h"

int32_t NotifyHost(uint32_t, std::string_view, std::string_view) { return 0; }
