// State of inflate: bit accumulator, window position, cached fixed tables and
// the work arrays of table building; one sub-record of EngineState.
#pragma once

#include <array>
#include <cstdint>

inline constexpr unsigned inflate_max_literal_lengths = 288;  // 257 + 31: every 5-bit count is accepted
inline constexpr unsigned inflate_max_distance_lengths = 32;  // 1 + 31

// Room of the packed tables (4-byte entries, first level and sub-tables end to
// end). Codes sent by encoders fit with room to spare (an 11-bit first level
// is 2048 entries); a code set whose tables do not fit (long codes left over
// by an incomplete set, a shortest code longer than the first level) is built
// as linked tables instead and decoded by the careful path alone.
inline constexpr unsigned inflate_fast_literal_room = 4096;
inline constexpr unsigned inflate_fast_distance_room = 1024;

// One block's codes as packed tables (see decode_table.h), walked by both the
// fast and the careful path of the code decoder.
struct InflatePackedTables {
  std::array<std::uint32_t, inflate_fast_literal_room> literal{};
  std::array<std::uint32_t, inflate_fast_distance_room> distance{};
  unsigned literal_bits = 0;   // first-level widths, as built
  unsigned distance_bits = 0;
};

struct InflateState {
  // Bit accumulator, next stream bit lowest. Bits above inflate_bit_count are
  // either zero or already the stream's next bits (a wide refill may load
  // ahead); ORing a byte in at inflate_bit_count is therefore always right.
  // Written by the block decoders when a block (or a dynamic header) ends.
  std::uint64_t inflate_bits = 0;
  unsigned inflate_bit_count = 0;  // valid bits in inflate_bits
  unsigned window_pos = 0;         // next write position in output_window, 0..32767

  bool fixed_built = false;            // fixed_tables hold the fixed codes: set at the first fixed
                                       // block of a run, cleared by release_fixed_tables
  InflatePackedTables fixed_tables;    // the fixed codes (first levels 7 and 5 bits wide)
  InflatePackedTables block_tables;    // the current dynamic block's codes

  // Literal/length then distance code lengths of a dynamic block, end to end.
  std::array<std::uint32_t, inflate_max_literal_lengths + inflate_max_distance_lengths> code_lengths{};
  std::array<std::uint32_t, 288> fixed_lengths{};   // lengths the fixed tables are built from
  std::array<std::uint32_t, 288> sorted_symbols{};  // build_decode_table: symbols ordered by code length
};
