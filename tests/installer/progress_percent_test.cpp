// The worker's progress arithmetic.
#include <gtest/gtest.h>

#include <cstdint>

#include "installer/install_worker.h"

// Each case is done, total and the expected percent: the result is truncated, so 999 of 1000 gives
// 99, and a zero total gives -1 instead of a division.
TEST(ProgressPercent, SixtyFourBitsRoundedDownAndNothingForAnEmptyTotal) {
  struct Case {
    std::uint64_t done, total;
    int expected;
  } cases[] = {
      {0, 1000, 0},
      {999, 1000, 99},
      {1000, 1000, 100},
      {0, 0, -1},
      {50'000'000, 100'000'000, 50},  // a 32-bit product would wrap here
      {4'000'000'000, 4'294'967'295, 93},
      {600'000'000'000, 1'000'000'000'000, 60},
  };
  for (const Case& c : cases)
    EXPECT_EQ(progress_percent(c.done, c.total), c.expected) << c.done << " of " << c.total;
}
