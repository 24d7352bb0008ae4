// Inflate's code-decoding loop: literals and matches of one fixed or dynamic
// block, up to its end-of-block code.
//
// Two paths share the state. The fast path runs while the input buffer holds
// at least 8 bytes of the member: the accumulator, its count, the output
// position and the input cursor live in locals; each round refills the
// accumulator to 56+ bits with one unaligned 8-byte load (enough for a
// longest literal/length code, its extra bits, a longest distance code and
// its extra bits), decodes up to three literals in a row, or copies a match
// in wide pieces that may run a little past its end. The careful path
// decodes one symbol at a time through read_byte, so it meets the input
// buffer's refill and the member's end (one-bits, then the overrun limit)
// exactly as the byte-wise definition does; it takes over near those edges
// and hands back as soon as they are passed. Both walk the block's packed
// tables; code sets too large for them are decoded from linked tables by the
// careful path alone. Both write into the output area (inflate_output.h),
// which is settled after each step.
//
// Match copies: the source is the output `distance` bytes back. Distances are
// not checked against the output produced so far; a reach before the member's
// first byte copies what output_window holds there (the area loads it as
// history on the first such reach). A copy that overlaps its source
// (distance < length) must repeat the bytes just written, as a forward
// byte-by-byte copy would.
#include <algorithm>
#include <bit>
#include <cstring>

#include "engine/methods/inflate_codes.h"
#include "engine/methods/inflate_output.h"

static_assert(std::endian::native == std::endian::little, "the 8-byte refill assumes a little-endian load");

namespace {

[[gnu::always_inline]] inline std::uint64_t load64(const std::uint8_t* p) {
  std::uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// Copies Width-byte pieces from src to dst until dst reaches `end` (the last
// piece may run past it).
template <unsigned Width>
[[gnu::always_inline]] inline void copy_pieces_to(std::uint8_t* dst, const std::uint8_t* src,
                                                  const std::uint8_t* end) {
  do {
    std::memcpy(dst, src, Width);
    dst += Width;
    src += Width;
  } while (dst < end);
}

// Copies a match of `length` bytes (3 to 258) from `distance` bytes back, in
// pieces that read only bytes already written: each piece is at most
// `distance` wide. The pieces may write up to 29 bytes past the match's end
// (inflate_copy_margin): that is output not yet produced, written again
// before it is passed on or reached by a match.
[[gnu::always_inline]] inline void copy_match_fast(std::uint8_t* dst, unsigned length, unsigned distance) {
  const std::uint8_t* src = dst - distance;
  const std::uint8_t* const end = dst + length;
  if (distance >= 16) [[likely]] {
    std::memcpy(dst, src, 16);
    std::memcpy(dst + 16, src + 16, 16);
    if (length > 32) [[unlikely]]
      copy_pieces_to<16>(dst + 32, src + 32, end);
  } else if (distance >= 8) {
    std::memcpy(dst, src, 8);
    std::memcpy(dst + 8, src + 8, 8);
    std::memcpy(dst + 16, src + 16, 8);
    std::memcpy(dst + 24, src + 24, 8);
    if (length > 32) copy_pieces_to<8>(dst + 32, src + 32, end);
  } else if (distance == 1) {
    const std::uint64_t run = *src * std::uint64_t{0x0101010101010101};
    do {
      std::memcpy(dst, &run, 8);
      dst += 8;
    } while (dst < end);
  } else {
    copy_pieces_to<1>(dst, src, end);
  }
}
static_assert(inflate_copy_margin >= 32, "copy_match_fast writes up to 29 bytes past a match");

// The careful path's match copy: exactly `length` bytes, forward, byte by byte.
void copy_match_careful(EngineState& s, unsigned distance, unsigned length) {
  InflateState& st = s.inflate;
  if (distance > st.area_pos - st.area_valid) inflate_load_history(s);
  std::uint8_t* const dst = st.area.data() + st.area_pos;
  const std::uint8_t* const src = dst - distance;
  for (unsigned i = 0; i < length; ++i) dst[i] = src[i];
  st.area_pos += length;
}

void put_literal(EngineState& s, std::uint8_t byte) {
  InflateState& st = s.inflate;
  st.area[st.area_pos++] = byte;
}

// Careful path: the packed entry of the next code in `table` (first level
// `bits` wide), its links followed and their bits dropped, reading bytes as
// needed. False when the stream ran past its end.
bool careful_entry(EngineState& s, const std::uint32_t* table, unsigned bits, std::uint32_t& e) {
  if (!inflate_need_bits(s, bits)) return false;
  e = table[inflate_peek_bits(s, bits)];
  while (e & PACKED_LINK) {
    inflate_drop_bits(s, e & 0xFF);
    const unsigned width = (e >> 8) & 0xF;
    if (!inflate_need_bits(s, width)) return false;
    e = table[(e >> 16) + inflate_peek_bits(s, width)];
  }
  return true;
}

// Base plus extra bits of a length or distance entry, from the accumulator as
// it is before the entry's bits are dropped.
[[gnu::always_inline]] inline unsigned packed_value(std::uint32_t entry, std::uint64_t before) {
  const std::uint64_t field = before & ((std::uint64_t{1} << (entry & 0xFF)) - 1);
  return (entry >> 16) + static_cast<unsigned>(field >> ((entry >> 8) & 0xF));
}

[[gnu::always_inline]] inline bool packed_is_literal(std::uint32_t entry) {
  return static_cast<std::int32_t>(entry) < 0;
}

// What one step of the code decoder came to.
enum class Step { more, end_of_block, bad_data };

// One symbol through the careful path.
Step decode_one_careful(EngineState& s, const InflatePackedTables& tables) {
  InflateState& st = s.inflate;
  std::uint32_t e = 0;
  if (!careful_entry(s, tables.literal.data(), tables.literal_bits, e)) return Step::bad_data;
  if (packed_is_literal(e)) {
    inflate_drop_bits(s, e & 0xFF);
    put_literal(s, static_cast<std::uint8_t>(e >> 16));
    return Step::more;
  }
  if (e & PACKED_SPECIAL) {
    if (!(e & PACKED_END)) return Step::bad_data;
    inflate_drop_bits(s, e & 0xFF);
    return Step::end_of_block;
  }
  // A length's code and extra bits, then a distance's, each in one step.
  if (!inflate_need_bits(s, e & 0xFF)) return Step::bad_data;
  const unsigned length = packed_value(e, st.inflate_bits);
  inflate_drop_bits(s, e & 0xFF);

  if (!careful_entry(s, tables.distance.data(), tables.distance_bits, e)) return Step::bad_data;
  if (e & PACKED_SPECIAL) return Step::bad_data;  // invalid, or no distance codes in the block
  if (!inflate_need_bits(s, e & 0xFF)) return Step::bad_data;
  const unsigned distance = packed_value(e, st.inflate_bits);
  inflate_drop_bits(s, e & 0xFF);

  copy_match_careful(s, distance, length);
  return Step::more;
}

// Careful path over linked tables: finds the entry of the next code in
// `table` (first level `bits` wide), reading bytes as needed. Null when the
// code is invalid or the stream ran past its end.
const DecodeEntry* decode_chained(EngineState& s, const DecodeEntry* table, unsigned bits) {
  if (!inflate_need_bits(s, bits)) return nullptr;
  const DecodeEntry* e = &table[inflate_peek_bits(s, bits)];
  while (e->op > OP_LITERAL) {
    if (e->op == OP_INVALID) return nullptr;
    inflate_drop_bits(s, e->bits);
    const unsigned width = e->op - OP_LINK_BASE;
    if (!inflate_need_bits(s, width)) return nullptr;
    e = &e->next[inflate_peek_bits(s, width)];
  }
  inflate_drop_bits(s, e->bits);
  return e;
}

// One symbol through the careful path over linked tables.
Step decode_one_chained(EngineState& s, const DecodeEntry* literal_table, unsigned literal_bits,
                        const DecodeEntry* distance_table, unsigned distance_bits) {
  const DecodeEntry* e = decode_chained(s, literal_table, literal_bits);
  if (e == nullptr) return Step::bad_data;
  if (e->op == OP_LITERAL) {
    put_literal(s, static_cast<std::uint8_t>(e->value));
    return Step::more;
  }
  if (e->op == OP_END_OF_BLOCK) return Step::end_of_block;

  if (!inflate_need_bits(s, e->op)) return Step::bad_data;
  const unsigned length = e->value + inflate_peek_bits(s, e->op);
  inflate_drop_bits(s, e->op);

  if (distance_table == nullptr) return Step::bad_data;  // a match in a block without distance codes
  e = decode_chained(s, distance_table, distance_bits);
  if (e == nullptr) return Step::bad_data;
  if (!inflate_need_bits(s, e->op)) return Step::bad_data;
  const unsigned distance = e->value + inflate_peek_bits(s, e->op);
  inflate_drop_bits(s, e->op);

  copy_match_careful(s, distance, length);
  return Step::more;
}

// Runs rounds of the fast path from the area's position until the input
// runs low, the output is due to be settled, or the block ends: Step::more
// means the careful path goes on.
[[gnu::always_inline]] inline Step decode_fast(EngineState& s, const InflatePackedTables& fast,
                                               long input_avail) {
  InflateState& st = s.inflate;
  std::uint8_t* const area = st.area.data();
  const std::uint32_t* const lit = fast.literal.data();
  const std::uint32_t* const dist = fast.distance.data();
  const std::uint64_t literal_mask = (std::uint64_t{1} << fast.literal_bits) - 1;
  const std::uint64_t distance_mask = (std::uint64_t{1} << fast.distance_bits) - 1;
  const std::uint8_t* in_next = s.in.input_pos;
  const std::uint8_t* const in_last = in_next + (input_avail - 8);  // last start of an 8-byte load
  std::uint8_t* out = area + st.area_pos;
  // A round starts at or below this: the next 32768 bytes to pass on are not
  // complete yet, and the area holds the round's longest write.
  std::uint8_t* const out_last = area + (st.area_pos + inflate_output_room(st) - 1);
  const std::uint8_t* valid = area + st.area_valid;
  std::uint64_t bits = st.inflate_bits;
  unsigned count = st.inflate_bit_count;
  Step status = Step::more;

  // The one refill rule: each round starts with the accumulator refilled
  // to 56+ bits by one unaligned load, which never reaches past the
  // member's data. A round consumes at most 48 bits (a 15-bit length code
  // with 5 extra bits, a 15-bit distance code with 13), and the bits above
  // `count` are the stream's own next bits (the load filled all 64), so
  // the next code's first-level lookup (at most 11 bits), made while the
  // previous symbol is still being stored or copied, always has its bits.
  auto refill = [&] {
    bits |= load64(in_next) << count;
    in_next += (63 - count) >> 3;
    count |= 56;
  };
  auto next_round = [&] {
    if (in_next > in_last || out > out_last) return false;
    refill();
    return true;
  };
  // Drops the bits an entry accounts for (its low byte).
  auto consume = [&](std::uint32_t entry) {
    bits >>= entry & 0xFF;
    count -= entry & 0xFF;
  };

  refill();
  std::uint32_t e = lit[bits & literal_mask];
  do {
    if (packed_is_literal(e)) {
      // Up to three literals per refill: each code takes at most 15 bits,
      // which leaves the next lookup its bits.
      consume(e);
      *out++ = static_cast<std::uint8_t>(e >> 16);
      e = lit[bits & literal_mask];
      if (!packed_is_literal(e)) continue;
      consume(e);
      *out++ = static_cast<std::uint8_t>(e >> 16);
      e = lit[bits & literal_mask];
      if (!packed_is_literal(e)) continue;
      consume(e);
      *out++ = static_cast<std::uint8_t>(e >> 16);
      e = lit[bits & literal_mask];
      continue;
    }
    if (e & PACKED_SPECIAL) [[unlikely]] {
      while (e & PACKED_LINK) {
        consume(e);
        e = lit[(e >> 16) + (bits & ((std::uint64_t{1} << ((e >> 8) & 0xF)) - 1))];
      }
      if (packed_is_literal(e)) {
        consume(e);
        *out++ = static_cast<std::uint8_t>(e >> 16);
        e = lit[bits & literal_mask];
        continue;
      }
      if (e & PACKED_SPECIAL) {
        status = (e & PACKED_END) ? Step::end_of_block : Step::bad_data;
        consume(e);
        break;
      }
    }
    std::uint64_t before = bits;
    consume(e);
    const unsigned length = packed_value(e, before);

    e = dist[bits & distance_mask];
    if (e & PACKED_SPECIAL) [[unlikely]] {
      while (e & PACKED_LINK) {
        consume(e);
        e = dist[(e >> 16) + (bits & ((std::uint64_t{1} << ((e >> 8) & 0xF)) - 1))];
      }
      if (e & PACKED_SPECIAL) {
        status = Step::bad_data;
        break;
      }
    }
    before = bits;
    consume(e);
    const unsigned distance = packed_value(e, before);
    e = lit[bits & literal_mask];

    if (distance > static_cast<std::size_t>(out - valid)) [[unlikely]] {
      inflate_load_history(s);
      valid = area;
    }
    copy_match_fast(out, length, distance);
    out += length;
  } while (next_round());

  const long used = in_next - s.in.input_pos;
  s.in.input_pos += used;
  s.in.input_left -= used;
  s.in.compressed_left -= used;
  st.inflate_bits = bits;
  st.inflate_bit_count = count;
  st.area_pos = static_cast<unsigned>(out - area);
  return status;
}

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
// The same loop built for processors with BMI2, whose shifts and bit-field
// extraction take a register count without the CL dance: chosen at run time.
// Worth about 2 % of wall time on 100 MiB in memory (1,135 against 1,110
// MB/s on mixed data, 1,380 against 1,365 on text, `bench_inflate 100 5
// engine`, two alternating runs with the plain loop forced).
__attribute__((target("bmi2"))) Step decode_fast_bmi2(EngineState& s, const InflatePackedTables& fast,
                                                      long input_avail) {
  return decode_fast(s, fast, input_avail);
}
Step decode_fast_plain(EngineState& s, const InflatePackedTables& fast, long input_avail) {
  return decode_fast(s, fast, input_avail);
}
Step decode_fast_dispatch(EngineState& s, const InflatePackedTables& fast, long input_avail) {
  static const bool bmi2 = __builtin_cpu_supports("bmi2");
  return bmi2 ? decode_fast_bmi2(s, fast, input_avail) : decode_fast_plain(s, fast, input_avail);
}
#else
Step decode_fast_dispatch(EngineState& s, const InflatePackedTables& fast, long input_avail) {
  return decode_fast(s, fast, input_avail);
}
#endif

}  // namespace

MethodResult decode_block_codes(EngineState& s, const InflatePackedTables& tables) {
  for (;;) {
    const long input_avail = std::min(s.in.input_left, s.in.compressed_left);
    const Step step =
        input_avail >= 8 ? decode_fast_dispatch(s, tables, input_avail) : decode_one_careful(s, tables);
    inflate_output_settle(s);
    if (step == Step::end_of_block) return MethodResult::ok;
    if (step == Step::bad_data) return MethodResult::bad_data;
  }
}

MethodResult decode_block_codes_chained(EngineState& s, const DecodeEntry* literal_table,
                                        unsigned literal_bits, const DecodeEntry* distance_table,
                                        unsigned distance_bits) {
  // Without literal/length codes there is not even an end of block.
  if (literal_table == nullptr) return MethodResult::bad_data;
  for (;;) {
    const Step step = decode_one_chained(s, literal_table, literal_bits, distance_table, distance_bits);
    inflate_output_settle(s);
    if (step == Step::end_of_block) return MethodResult::ok;
    if (step == Step::bad_data) return MethodResult::bad_data;
  }
}
