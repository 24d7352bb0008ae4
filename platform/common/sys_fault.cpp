// The fault-injection table (see sys_fault.h). Test programs only: the
// product's platform library compiles this file to nothing.
#include "platform/sys_fault.h"

#if defined(VOK_TEST_SEAMS)

#include <array>
#include <mutex>

namespace sys {
namespace {

struct FaultEntry {
  bool armed = false;
  int skip = 0;  // calls still let through
};

/* Fault => its state */
std::array<FaultEntry, fault_count> fault_table{};
// The engine's writer thread writes too: one count for both threads.
std::mutex fault_mutex;

}  // namespace

void fault_arm(Fault fault, int skip) {
  const std::lock_guard lock(fault_mutex);
  fault_table[static_cast<int>(fault)] = FaultEntry{true, skip};
}

void fault_clear_all() {
  const std::lock_guard lock(fault_mutex);
  fault_table.fill(FaultEntry{});
}

bool fault_strikes(Fault fault) {
  const std::lock_guard lock(fault_mutex);
  FaultEntry& e = fault_table[static_cast<int>(fault)];
  if (!e.armed) return false;
  if (e.skip > 0) {
    --e.skip;
    return false;
  }
  return true;
}

unsigned fault_write_allowance(unsigned count) {
  if (fault_strikes(Fault::full_disk)) return 0;
  if (fault_strikes(Fault::short_write)) return count / 2;
  return count;
}

}  // namespace sys

#endif
