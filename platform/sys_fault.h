// Fault injection of the platform layer's file calls (test programs only).
//
// One table of the failures a test can force, for the POSIX and the Win32
// implementation alike: a full disk, a short write, a failed create, and
// text streams that take no data. A fault is armed for the calls after the
// first `skip` ones and strikes on every later call until it is cleared, so
// a test can let a file be created and partly written before the disk
// "fills up". The product is built without this table (VOK_TEST_SEAMS).
#pragma once

#if defined(VOK_TEST_SEAMS)

namespace sys {

enum class Fault : int {
  failed_create,      // create_write fails (ENOSPC)
  short_write,        // write stores half of the bytes it is given and says so
  full_disk,          // write stores nothing (ENOSPC)
  failed_text_write,  // a stream open_text opens for writing is created but takes no data
  failed_copy,        // copy_file fails as on a full disk and leaves no target
};
inline constexpr int fault_count = 5;

// Arms `fault`: the first `skip` calls it applies to go through, every later
// one fails.
void fault_arm(Fault fault, int skip = 0);

// Disarms every fault.
void fault_clear_all();

// Called by the platform's own file calls: true when the call is to fail now.
[[nodiscard]] bool fault_strikes(Fault fault);

// The write faults together, for the platform's write calls: how many of
// count bytes a write may store now (0 on a full disk, half on a short
// write, else all of them).
[[nodiscard]] unsigned fault_write_allowance(unsigned count);

}  // namespace sys

#endif
