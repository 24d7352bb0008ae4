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
  unsigned literal_bits = 0;  // first-level widths, as built
  unsigned distance_bits = 0;
};

// Inflate's output area: the 32 KiB of history a match may reach, then room
// for the member's new output, then a margin. New output goes in flat, so a
// match's source never wraps, and the fast path's copies may write a little
// past a match's end (those bytes are output not yet produced). Whole
// multiples of 32768 bytes are passed on in one run as they fill, each ending
// where a 32 KiB ring would pass its full window on; when the room is used
// up, the last 32 KiB slide down to the front. At the member's end the last 32 KiB are written into output_window
// as the ring would hold them, so the next member finds the same bytes there.
inline constexpr unsigned inflate_history = 32768;
inline constexpr unsigned inflate_room = 4 * 32768;
inline constexpr unsigned inflate_copy_margin = 64;  // a fast copy may write this far past a match
inline constexpr unsigned inflate_area_size = inflate_history + inflate_room + 258 + inflate_copy_margin;

struct InflateState {
  // Bit accumulator, next stream bit lowest. Bits above inflate_bit_count are
  // either zero or already the stream's next bits (a wide refill may load
  // ahead); ORing a byte in at inflate_bit_count is therefore always right.
  // Written by the block decoders when a block (or a dynamic header) ends.
  std::uint64_t inflate_bits = 0;
  unsigned inflate_bit_count = 0;  // valid bits in inflate_bits
  // Where the member's output ends in output_window's ring, 0..32767: set
  // when the member ends (the output itself goes to `area` on the way).
  unsigned window_pos = 0;

  std::array<std::uint8_t, inflate_area_size> area{};
  unsigned area_pos = 0;           // next write position in area
  unsigned area_passed = 0;        // bytes before this position have gone to flush_output
  unsigned area_valid = 0;         // lowest position holding the member's output or its history
  std::uint64_t area_dropped = 0;  // member output slid out of area's front

  bool fixed_built = false;          // fixed_tables hold the fixed codes: set at the first fixed
                                     // block of a run, cleared by release_fixed_tables
  InflatePackedTables fixed_tables;  // the fixed codes (first levels 7 and 5 bits wide)
  InflatePackedTables block_tables;  // the current dynamic block's codes

  // Literal/length then distance code lengths of a dynamic block, end to end.
  std::array<std::uint32_t, inflate_max_literal_lengths + inflate_max_distance_lengths> code_lengths{};
  std::array<std::uint32_t, 288> fixed_lengths{};   // lengths the fixed tables are built from
  std::array<std::uint32_t, 288> sorted_symbols{};  // build_decode_table: symbols ordered by code length
};
