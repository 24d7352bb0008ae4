// Noise for round trips: the same bytes for the same seed on every build
// (a linear congruential generator, the top byte of each step), so a failing
// fixture replays anywhere.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace test_data {

inline std::vector<std::uint8_t> random_bytes(std::size_t n, std::uint32_t seed) {
  std::vector<std::uint8_t> out(n);
  for (auto& b : out) {
    seed = seed * 1664525u + 1013904223u;
    b = static_cast<std::uint8_t>(seed >> 24);
  }
  return out;
}

}  // namespace test_data
