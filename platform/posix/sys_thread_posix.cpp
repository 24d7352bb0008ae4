// Helper threads' signal mask (see sys_thread.h).
#include "platform/sys_thread.h"

#include <pthread.h>
#include <signal.h>

namespace sys {

void keep_signals_from_this_thread() {
  sigset_t all;
  sigfillset(&all);
  // A fault in this thread (SIGSEGV, SIGBUS) is still delivered here: the
  // kernel ignores the mask for those.
  (void)pthread_sigmask(SIG_BLOCK, &all, nullptr);
}

}  // namespace sys
