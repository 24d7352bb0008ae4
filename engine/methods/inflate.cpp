// Inflate: the deflate stream of zip method 8, block by block.
//
// A stream is a sequence of blocks, each introduced by a last-block flag and a
// two-bit type: stored (a byte-aligned length, its complement and raw bytes),
// fixed (the standard's fixed codes, whose tables are built at the first fixed
// block of an engine run and cached until release_fixed_tables) or dynamic
// (code lengths sent in the block, coded with a code-length code). Output goes
// into inflate's output area (inflate_output.h), which hands it to
// flush_output 32768 bytes at a time, as a 32 KiB window fills, and once more,
// partially, after the last block.
//
// The code-decoding loop lives in inflate_codes.cpp; the bit input and the
// tables in inflate_codes.h; the output area in inflate_output.h. This file
// keeps the block headers, which are rare enough to read through the state's
// accumulator directly.
//
// Results as in inflate.h. On failure the last partial window is not passed on.
#include "engine/methods/inflate.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>

#include "engine/methods/inflate_codes.h"
#include "engine/methods/inflate_output.h"

namespace {

// order in which the code-length code's lengths are sent
constexpr std::uint8_t code_length_order[19] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                11, 4,  12, 3, 13, 2, 14, 1, 15};

// Reads an n-bit field (n <= 16); false when the stream ran out.
[[nodiscard]] bool read_field(EngineState& s, unsigned n, unsigned& value) {
  if (!inflate_need_bits(s, n)) return false;
  value = inflate_peek_bits(s, n);
  inflate_drop_bits(s, n);
  return true;
}

MethodResult copy_stored_block(EngineState& s) {
  InflateState& st = s.inflate;
  inflate_drop_bits(s, st.inflate_bit_count % 8);
  unsigned length = 0, complement = 0;
  if (!read_field(s, 16, length) || !read_field(s, 16, complement)) return MethodResult::bad_data;
  if (length != (~complement & 0xFFFFu)) return MethodResult::bad_data;

  while (length > 0) {
    std::uint8_t* const dst = st.area.data() + st.area_pos;
    if (st.inflate_bit_count == 0) {
      // Accumulator drained: whatever it holds above its count is look-ahead of
      // the bytes at input_pos, which are copied straight from the buffer.
      st.inflate_bits = 0;
      long run = std::min<long>({static_cast<long>(length), s.in.input_left, s.in.compressed_left,
                                 static_cast<long>(inflate_output_room(st))});
      if (run > 0) {
        std::memcpy(dst, s.in.input_pos, static_cast<std::size_t>(run));
        s.in.input_pos += run;
        s.in.input_left -= run;
        s.in.compressed_left -= run;
        length -= static_cast<unsigned>(run);
        st.area_pos += static_cast<unsigned>(run);
      } else {
        unsigned byte = 0;
        if (!read_field(s, 8, byte)) return MethodResult::bad_data;
        *dst = static_cast<std::uint8_t>(byte);
        ++st.area_pos;
        --length;
      }
    } else {
      *dst = static_cast<std::uint8_t>(st.inflate_bits);
      inflate_drop_bits(s, 8);
      ++st.area_pos;
      --length;
    }
    inflate_output_settle(s);
  }
  return MethodResult::ok;
}

MethodResult decode_fixed_block(EngineState& s) {
  InflateState& st = s.inflate;
  if (!st.fixed_built) {
    InflatePackedTables& t = st.fixed_tables;
    auto& lengths = st.fixed_lengths;
    for (unsigned i = 0; i < 288; ++i) lengths[i] = i < 144 ? 8 : i < 256 ? 9 : i < 280 ? 7 : 8;
    t.literal_bits = 7;
    MethodResult r = build_packed_table(s, std::span(lengths.data(), 288), 257, inflate_length_base,
                                        inflate_length_extra, t.literal, t.literal_bits);
    // The fixed codes are complete and fit (128 entries and a few small
    // sub-tables): anything else is a broken build.
    if (r != MethodResult::ok) return MethodResult::no_memory;
    for (unsigned i = 0; i < 30; ++i) lengths[i] = 5;
    t.distance_bits = 5;
    // 30 of the 32 five-bit codes: incomplete by design.
    r = build_packed_table(s, std::span(lengths.data(), 30), 0, inflate_distance_base, inflate_distance_extra,
                           t.distance, t.distance_bits);
    if (r != MethodResult::incomplete_code) return MethodResult::no_memory;
    st.fixed_built = true;
  }
  return decode_block_codes(s, st.fixed_tables) == MethodResult::ok ? MethodResult::ok
                                                                    : MethodResult::bad_data;
}

// What a dynamic block's table result means: nothing to go on decoding, else
// the block's result. An incomplete literal/length code is bad data; some
// encoders send an incomplete distance code, whose unused codes decode as
// invalid.
std::optional<MethodResult> code_set_verdict(const EngineState& s, MethodResult r, bool literal) {
  if (r == MethodResult::incomplete_code) {
    if (!s.opt.quiet) std::fprintf(stderr, literal ? "(incomplete l-tree)  " : "(incomplete d-tree)  ");
    if (literal) return MethodResult::bad_data;
    return std::nullopt;
  }
  if (r == MethodResult::ok) return std::nullopt;
  return r;
}

// A dynamic block whose codes do not fit the packed tables: linked tables and
// the careful path.
MethodResult decode_chained_block(EngineState& s, unsigned literal_count, unsigned distance_count) {
  const auto& lengths = s.inflate.code_lengths;
  DecodeEntry* raw = nullptr;
  unsigned literal_bits = LITERAL_LOOKUP_BITS;
  MethodResult r = build_decode_table(s, std::span(lengths.data(), literal_count), 257, inflate_length_base,
                                      inflate_length_extra, raw, literal_bits);
  DecodeTablePtr literal_table(raw);
  if (const auto verdict = code_set_verdict(s, r, true)) return *verdict;

  raw = nullptr;
  unsigned distance_bits = DISTANCE_LOOKUP_BITS;
  r = build_decode_table(s, std::span(lengths.data() + literal_count, distance_count), 0,
                         inflate_distance_base, inflate_distance_extra, raw, distance_bits);
  DecodeTablePtr distance_table(raw);
  if (const auto verdict = code_set_verdict(s, r, false)) return *verdict;

  return decode_block_codes_chained(s, literal_table.get(), literal_bits, distance_table.get(),
                                    distance_bits) == MethodResult::ok
             ? MethodResult::ok
             : MethodResult::bad_data;
}

MethodResult decode_dynamic_block(EngineState& s) {
  InflateState& st = s.inflate;
  unsigned literal_count = 0, distance_count = 0, length_code_count = 0;
  if (!read_field(s, 5, literal_count) || !read_field(s, 5, distance_count) ||
      !read_field(s, 4, length_code_count))
    return MethodResult::bad_data;
  literal_count += 257;  // up to 288: symbols 286 and 287 decode as invalid
  distance_count += 1;   // up to 32: symbols 30 and 31 decode as invalid
  length_code_count += 4;

  auto& lengths = st.code_lengths;
  for (unsigned i = 0; i < 19; ++i) lengths[code_length_order[i]] = 0;
  for (unsigned i = 0; i < length_code_count; ++i) {
    unsigned len = 0;
    if (!read_field(s, 3, len)) return MethodResult::bad_data;
    lengths[code_length_order[i]] = len;
  }

  {
    DecodeEntry* raw = nullptr;
    unsigned bits = 7;
    MethodResult r = build_decode_table(s, std::span(lengths.data(), 19), 19, nullptr, nullptr, raw, bits);
    DecodeTablePtr length_table(raw);
    if (r == MethodResult::incomplete_code) return MethodResult::bad_data;
    if (r != MethodResult::ok) return r;
    if (!length_table) return MethodResult::bad_data;  // no code-length codes at all

    // All code lengths are at most 7 bits, so one level resolves every code.
    const unsigned total = literal_count + distance_count;
    unsigned prev = 0;
    for (unsigned i = 0; i < total;) {
      if (!inflate_need_bits(s, bits)) return MethodResult::bad_data;
      const DecodeEntry& e = length_table.get()[inflate_peek_bits(s, bits)];
      if (e.op == OP_INVALID) return MethodResult::bad_data;  // the unused half of a lone one-bit code
      inflate_drop_bits(s, e.bits);
      const unsigned symbol = e.value;
      if (symbol < 16) {
        lengths[i++] = prev = symbol;
        continue;
      }
      unsigned repeat = 0, value = 0;
      if (symbol == 16) {
        if (!read_field(s, 2, repeat)) return MethodResult::bad_data;
        repeat += 3;
        value = prev;  // 0 when the sequence starts with 16
      } else if (symbol == 17) {
        if (!read_field(s, 3, repeat)) return MethodResult::bad_data;
        repeat += 3;
        prev = 0;
      } else {
        if (!read_field(s, 7, repeat)) return MethodResult::bad_data;
        repeat += 11;
        prev = 0;
      }
      if (i + repeat > total) return MethodResult::bad_data;
      while (repeat-- > 0) lengths[i++] = value;
    }
  }

  // The packed tables; a set too large for them (the check comes before
  // any message, so the linked build reports the same) goes the careful way.
  InflatePackedTables& t = st.block_tables;
  t.literal_bits = LITERAL_LOOKUP_BITS;
  MethodResult r = build_packed_table(s, std::span(lengths.data(), literal_count), 257, inflate_length_base,
                                      inflate_length_extra, t.literal, t.literal_bits);
  if (r == MethodResult::table_too_large) return decode_chained_block(s, literal_count, distance_count);
  if (const auto verdict = code_set_verdict(s, r, true)) return *verdict;

  t.distance_bits = DISTANCE_LOOKUP_BITS;
  r = build_packed_table(s, std::span(lengths.data() + literal_count, distance_count), 0,
                         inflate_distance_base, inflate_distance_extra, t.distance, t.distance_bits);
  if (r == MethodResult::table_too_large) return decode_chained_block(s, literal_count, distance_count);
  if (const auto verdict = code_set_verdict(s, r, false)) return *verdict;

  return decode_block_codes(s, t) == MethodResult::ok ? MethodResult::ok : MethodResult::bad_data;
}

// One block: its header, then the block. Sets `last` from the header.
MethodResult decode_block(EngineState& s, bool& last) {
  unsigned header = 0;
  if (!read_field(s, 3, header)) return MethodResult::bad_data;
  last = (header & 1) != 0;
  switch (header >> 1) {
    case 0:
      return copy_stored_block(s);
    case 1:
      return decode_fixed_block(s);
    case 2:
      return decode_dynamic_block(s);
    default:
      return MethodResult::bad_block_type;
  }
}

}  // namespace

MethodResult inflate(EngineState& s) {
  InflateState& st = s.inflate;
  st.inflate_bits = 0;
  st.inflate_bit_count = 0;
  inflate_output_start(s);
  bool last = false;
  do {
    const MethodResult r = decode_block(s, last);
    if (r != MethodResult::ok) {
      inflate_output_finish(s, false);
      return r;
    }
    // Output beyond the member's stated size is not passed on: no reason to
    // decode more of it.
  } while (!last && s.out.output_overflow == 0);
  inflate_output_finish(s, true);
  return MethodResult::ok;
}

void release_fixed_tables(EngineState& s) {
  s.inflate.fixed_built = false;
}
