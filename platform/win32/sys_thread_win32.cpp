// Helper threads' signals (see sys_thread.h): nothing to keep away on Windows.
#include "platform/sys_thread.h"

namespace sys {

void keep_signals_from_this_thread() {}

}  // namespace sys
