// Inflate's code-decoding loop: literals and matches of one fixed or dynamic
// block, up to its end-of-block code.
//
// Two paths share the state. The fast path runs while the input buffer holds
// at least 8 bytes of the member and the window has room for a whole match:
// the accumulator, its count, the window position and the input cursor live
// in locals; each round refills the accumulator to 56+ bits with one
// unaligned 8-byte load (enough for a longest literal/length code, its extra
// bits, a longest distance code and its extra bits), decodes up to three
// literals in a row, and copies matches in wide pieces, also when the source
// wraps around the window's end. The careful path decodes one symbol at a
// time through read_byte, so it meets the input buffer's refill, the member's
// end (one-bits, then the overrun limit) and the window wrap exactly as the
// byte-wise definition does; it takes over near those edges and hands back as
// soon as they are passed. Both walk the block's packed tables; code sets too
// large for them are decoded from linked tables by the careful path alone.
//
// Match copies: the source is window_pos - distance modulo 32768. Distances are
// not checked against the output produced so far; a reach before the member's
// first byte copies whatever the window holds there. A copy that overlaps its
// source (distance < length) must repeat the bytes just written, as a forward
// byte-by-byte copy would.
#include <algorithm>
#include <bit>
#include <cstring>

#include "engine/methods/inflate_codes.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

static_assert(std::endian::native == std::endian::little, "the 8-byte refill assumes a little-endian load");

namespace {

constexpr unsigned max_match = 258;
// Fast path: a round starts at or below this position, so even the longest
// match leaves the position below the window's end (the careful path stores
// a byte before it checks for a full window).
constexpr unsigned window_fast_limit = output_window_size - max_match - 1;

[[gnu::always_inline]] inline std::uint64_t load64(const std::uint8_t* p) {
  std::uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// Copies `length` bytes (3 to 258) from src to dst in the window, writing
// exactly `length` bytes: the bytes ahead of the window position are the
// previous window's, which a later match of distance near 32768 still reads,
// so nothing may spill past the end of the copy. `reach` is the distance from
// each source byte to the byte it is copied to (src < dst), or any value of
// 16 or more when the source does not overlap the destination at all. Wide
// pieces are used where the reach allows; the last piece is the one that
// ends exactly at the end (it may overlap the piece before it, which then
// rewrites the same bytes).
template <unsigned Width>
[[gnu::always_inline]] inline void copy_pieces(std::uint8_t* dst, const std::uint8_t* src, unsigned length) {
  std::uint8_t* const end = dst + length;
  while (end - dst > static_cast<std::ptrdiff_t>(Width)) {
    std::memcpy(dst, src, Width);
    dst += Width;
    src += Width;
  }
  std::memcpy(end - Width, src + (end - dst) - Width, Width);
}

#if defined(__SSE2__)
// 16 bytes of ones, then 16 of zeros: the 16 bytes from 16 - n on select n bytes.
constexpr std::uint8_t first_bytes_mask[32] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                               0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
#endif

// `src_below`: src lies below dst (reach is the distance), so the 16 bytes
// from src are all in the window too.
template <bool src_below = false>
[[gnu::always_inline]] inline void copy_match_fast(std::uint8_t* dst, const std::uint8_t* src,
                                                   unsigned length, unsigned reach) {
#if defined(__SSE2__)
  // A short match far enough back, in one 16-byte store that keeps the bytes
  // past its end as they were (blended in), without a branch on the length.
  // The window position is at most 32768 - 259 here, so the 16 bytes at dst
  // are in the window.
  if (src_below && reach >= 16 && length <= 16) {
    const __m128i select = _mm_loadu_si128(reinterpret_cast<const __m128i*>(first_bytes_mask + 16 - length));
    const __m128i from = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
    const __m128i kept = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst),
                     _mm_or_si128(_mm_and_si128(select, from), _mm_andnot_si128(select, kept)));
    return;
  }
#endif
  // Each piece reads only bytes written before it: reach >= its width.
  if (reach >= 8) [[likely]] {
    if (length <= 16) {
      // Two pieces, the second ending at the end: its source bytes lie
      // before dst or in the first piece (reach >= 8).
      if (length >= 8) {
        std::memcpy(dst, src, 8);
        std::memcpy(dst + length - 8, src + length - 8, 8);
      } else if (length >= 4) {
        std::memcpy(dst, src, 4);
        std::memcpy(dst + length - 4, src + length - 4, 4);
      } else {
        std::memcpy(dst, src, 2);
        dst[2] = src[2];
      }
    } else if (reach >= 16) {
      copy_pieces<16>(dst, src, length);
    } else {
      copy_pieces<8>(dst, src, length);
    }
  } else if (reach == 1) {
    std::memset(dst, *src, length);
  } else if (reach >= 4 && length >= 4) {
    copy_pieces<4>(dst, src, length);
  } else {
    for (unsigned i = 0; i < length; ++i) dst[i] = src[i];
  }
}

// The general match copy: in pieces that end at the window's end, passing the
// full window on whenever it fills. Returns the new window position.
unsigned copy_match_wrapping(EngineState& s, unsigned pos, unsigned distance, unsigned length) {
  std::uint8_t* const window = s.out.output_window.data();
  unsigned src = pos - distance;
  while (length > 0) {
    src &= output_window_size - 1;
    const unsigned piece = std::min(output_window_size - std::max(src, pos), length);
    if (src + piece <= pos) {
      std::memcpy(window + pos, window + src, piece);
    } else {
      for (unsigned i = 0; i < piece; ++i) window[pos + i] = window[src + i];
    }
    pos += piece;
    src += piece;
    length -= piece;
    if (pos == output_window_size) {
      inflate_flush_window(s, output_window_size);
      pos = 0;
    }
  }
  return pos;
}

// Stores one literal at the window position, passing the full window on.
void put_literal(EngineState& s, std::uint8_t byte) {
  InflateState& st = s.inflate;
  s.out.output_window[st.window_pos++] = byte;
  if (st.window_pos == output_window_size) {
    inflate_flush_window(s, output_window_size);
    st.window_pos = 0;
  }
}

// Bit input of the careful path. Byte-wise (read_byte: the input buffer's
// refill, the member's end, the overrun limit), or Wide, for the window's end
// while the input buffer still holds 8 bytes of the member: one 8-byte load
// makes 56+ bits valid before a symbol, which is all one symbol can take
// (at most 48 bits), so the needs within it always hold.
template <bool Wide>
struct CarefulBits {
  EngineState& s;
  [[nodiscard]] bool need(unsigned n) {
    if constexpr (Wide) {
      return true;
    } else {
      return inflate_need_bits(s, n);
    }
  }
  void start() {
    if constexpr (Wide) {
      InflateState& st = s.inflate;
      st.inflate_bits |= load64(s.in.input_pos) << st.inflate_bit_count;
      const unsigned taken = (63 - st.inflate_bit_count) >> 3;
      s.in.input_pos += taken;
      s.in.input_left -= taken;
      s.in.compressed_left -= taken;
      st.inflate_bit_count |= 56;
    }
  }
};

// Careful path: the packed entry of the next code in `table` (first level
// `bits` wide), its links followed and their bits dropped, reading bytes as
// needed. False when the stream ran past its end.
template <bool Wide>
bool careful_entry(CarefulBits<Wide>& in, const std::uint32_t* table, unsigned bits, std::uint32_t& e) {
  EngineState& s = in.s;
  if (!in.need(bits)) return false;
  e = table[inflate_peek_bits(s, bits)];
  while (e & PACKED_LINK) {
    inflate_drop_bits(s, e & 0xFF);
    const unsigned width = (e >> 8) & 0xF;
    if (!in.need(width)) return false;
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
template <bool Wide>
Step decode_one_careful(EngineState& s, const InflatePackedTables& tables) {
  InflateState& st = s.inflate;
  CarefulBits<Wide> in{s};
  in.start();
  std::uint32_t e = 0;
  if (!careful_entry(in, tables.literal.data(), tables.literal_bits, e)) return Step::bad_data;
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
  if (!in.need(e & 0xFF)) return Step::bad_data;
  const unsigned length = packed_value(e, st.inflate_bits);
  inflate_drop_bits(s, e & 0xFF);

  if (!careful_entry(in, tables.distance.data(), tables.distance_bits, e)) return Step::bad_data;
  if (e & PACKED_SPECIAL) return Step::bad_data;  // invalid, or no distance codes in the block
  if (!in.need(e & 0xFF)) return Step::bad_data;
  const unsigned distance = packed_value(e, st.inflate_bits);
  inflate_drop_bits(s, e & 0xFF);

  st.window_pos = copy_match_wrapping(s, st.window_pos, distance, length);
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
  InflateState& st = s.inflate;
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

  st.window_pos = copy_match_wrapping(s, st.window_pos, distance, length);
  return Step::more;
}

// Runs rounds of the fast path from the state's position until the input or
// the window is near its end, or the block ends: Step::more means the careful
// path goes on.
[[gnu::always_inline]] inline Step decode_fast(EngineState& s, const InflatePackedTables& fast,
                                              long input_avail) {
  InflateState& st = s.inflate;
  std::uint8_t* const window = s.out.output_window.data();
  const std::uint32_t* const lit = fast.literal.data();
  const std::uint32_t* const dist = fast.distance.data();
  const std::uint64_t literal_mask = (std::uint64_t{1} << fast.literal_bits) - 1;
  const std::uint64_t distance_mask = (std::uint64_t{1} << fast.distance_bits) - 1;
  const std::uint8_t* in_next = s.in.input_pos;
  const std::uint8_t* const in_last = in_next + (input_avail - 8);  // last start of an 8-byte load
  std::uint8_t* out = window + st.window_pos;
  std::uint8_t* const out_last = window + window_fast_limit;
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

    const auto pos = static_cast<unsigned>(out - window);
    if (distance <= pos) [[likely]] {
      copy_match_fast<true>(out, out - distance, length, distance);
    } else {
      // The source starts `tail` bytes before the window's end, above the
      // destination.
      const unsigned tail = distance - pos;
      const std::uint8_t* const src = window + output_window_size - tail;
      if (tail >= length && output_window_size - distance >= length) {
        copy_match_fast(out, src, length, output_window_size);  // no overlap
      } else {
        // It wraps past the window's end, or reaches the destination (a
        // distance near 32768): a forward move gives the byte-by-byte copy's
        // result for the piece above; the rest from the window's start.
        const unsigned piece = std::min(tail, length);
        std::memmove(out, src, piece);
        if (piece < length) copy_match_fast<true>(out + piece, window, length - piece, distance);
      }
    }
    out += length;
  } while (next_round());

  const long used = in_next - s.in.input_pos;
  s.in.input_pos += used;
  s.in.input_left -= used;
  s.in.compressed_left -= used;
  st.inflate_bits = bits;
  st.inflate_bit_count = count;
  st.window_pos = static_cast<unsigned>(out - window);
  return status;
}

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
// The same loop built for processors with BMI2, whose shifts and bit-field
// extraction take a register count without the CL dance: chosen at run time.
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
  InflateState& st = s.inflate;
  for (;;) {
    const long input_avail = std::min(s.in.input_left, s.in.compressed_left);
    Step step;
    if (input_avail >= 8 && st.window_pos <= window_fast_limit) {
      step = decode_fast_dispatch(s, tables, input_avail);
    } else if (input_avail >= 8) {
      step = decode_one_careful<true>(s, tables);  // the window's last 259 bytes
    } else {
      step = decode_one_careful<false>(s, tables);
    }
    if (step == Step::end_of_block) return MethodResult::ok;
    if (step == Step::bad_data) return MethodResult::bad_data;
  }
}

MethodResult decode_block_codes_chained(EngineState& s, const DecodeEntry* literal_table, unsigned literal_bits,
                               const DecodeEntry* distance_table, unsigned distance_bits) {
  // Without literal/length codes there is not even an end of block.
  if (literal_table == nullptr) return MethodResult::bad_data;
  for (;;) {
    const Step step = decode_one_chained(s, literal_table, literal_bits, distance_table, distance_bits);
    if (step == Step::end_of_block) return MethodResult::ok;
    if (step == Step::bad_data) return MethodResult::bad_data;
  }
}
