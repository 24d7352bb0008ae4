// What a helper thread of the engine needs from the system beyond the C++
// library's threads.
#pragma once

namespace sys {

// Keeps asynchronous signals (an interrupt, a termination) away from the
// calling thread, so that the main thread's handler runs for them where it
// expects to. Windows: nothing to do (a console's control events come on a
// thread of their own).
void keep_signals_from_this_thread();

}  // namespace sys
