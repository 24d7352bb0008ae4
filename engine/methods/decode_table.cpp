// Building multi-level decoding tables (see decode_table.h).
//
// The codes are canonical: ordered by length, and within a length by symbol.
// The builder walks them in that order while keeping the current code
// bit-reversed (first stream bit lowest), so that a code's table index is
// just its low bits. Each code is stored at every index of its table whose
// low bits match it, i.e. replicated in steps of 2^(its remaining length).
//
// A code longer than what the open levels cover opens a sub-table. Its width
// starts at the bits the code still needs and is widened while the codes that
// follow would fill the wider table completely, up to the requested width (or
// the longest code). No level spans the end-of-block code's length: a table
// ends exactly where that code ends, so the decoder never needs bits beyond
// the last code of a block to resolve it.
//
// The same walk fills two kinds of table through a sink: linked DecodeEntry
// levels (explode, the code-length code, and inflate's codes too large for
// its packed arrays) and inflate's packed 4-byte entries in a fixed array.
#include "engine/methods/decode_table.h"

#include <algorithm>
#include <array>
#include <new>

namespace {

// Stands for the padding codes of an incomplete set, which decode as invalid.
constexpr unsigned decode_no_symbol = ~0u;

// Allocates a table of 2^width entries plus its header; null when out of memory.
DecodeEntry* allocate_level(unsigned width) {
  auto* block = new (std::nothrow) DecodeEntry[(std::size_t{1} << width) + 1];
  if (block == nullptr) return nullptr;
  block[0].op = 0;
  block[0].bits = 0;
  block[0].next = nullptr;
  return block + 1;
}

// Symbol meaning shared by both kinds of table: symbols below simple_count
// are themselves, the others index base and extra.
struct SymbolMeaning {
  unsigned simple_count;
  const std::uint16_t* base;
  const std::uint16_t* extra;
};

// Linked DecodeEntry tables, one allocation per level, chained for release.
class ChainSink {
 public:
  using Level = DecodeEntry*;
  explicit ChainSink(SymbolMeaning meaning) : meaning_(meaning) {}

  [[nodiscard]] bool open(unsigned width, Level& level) {
    DecodeEntry* fresh = allocate_level(width);
    if (fresh == nullptr) return false;
    if (last_ == nullptr)
      first_ = fresh;
    else
      (last_ - 1)->next = fresh;
    last_ = fresh;
    level = fresh;
    return true;
  }
  void link(Level parent, unsigned parent_width, unsigned index, Level child, unsigned child_width) {
    DecodeEntry& link = parent[index];
    link.op = static_cast<std::uint8_t>(OP_LINK_BASE + child_width);
    link.bits = static_cast<std::uint8_t>(parent_width);
    link.next = child;
  }
  // Stores the code of `symbol` (decode_no_symbol: padding) with `code_bits`
  // bits at this level at every index from `index` in steps of 2^code_bits.
  void store(Level level, unsigned width, unsigned index, unsigned code_bits, unsigned symbol) {
    DecodeEntry entry;
    entry.bits = static_cast<std::uint8_t>(code_bits);
    if (symbol == decode_no_symbol) {
      entry.op = OP_INVALID;
      entry.value = 0;
    } else if (symbol < meaning_.simple_count) {
      entry.op = symbol < 256 ? OP_LITERAL : OP_END_OF_BLOCK;
      entry.value = static_cast<std::uint16_t>(symbol);
    } else {
      entry.op = static_cast<std::uint8_t>(meaning_.extra[symbol - meaning_.simple_count] & 0xFF);
      entry.value = meaning_.base[symbol - meaning_.simple_count];
    }
    for (unsigned i = index; i < (1u << width); i += 1u << code_bits) level[i] = entry;
  }
  void discard() {
    release_decode_table(first_);
    first_ = nullptr;
  }
  DecodeEntry* first() const { return first_; }

 private:
  SymbolMeaning meaning_;
  DecodeEntry* first_ = nullptr;  // the first level's table proper
  DecodeEntry* last_ = nullptr;   // table proper of the last allocation, for linking
};

// Packed 4-byte entries, the levels end to end in one caller's array; a level
// is its start index there.
class PackedSink {
 public:
  using Level = unsigned;
  PackedSink(SymbolMeaning meaning, std::span<std::uint32_t> out) : meaning_(meaning), out_(out) {}

  [[nodiscard]] bool open(unsigned width, Level& level) {
    if (out_.size() - used_ < (std::size_t{1} << width)) return false;
    level = used_;
    used_ += 1u << width;
    return true;
  }
  void link(Level parent, unsigned parent_width, unsigned index, Level child, unsigned child_width) {
    out_[parent + index] = PACKED_SPECIAL | PACKED_LINK | child << 16 | child_width << 8 | parent_width;
  }
  void store(Level level, unsigned width, unsigned index, unsigned code_bits, unsigned symbol) {
    std::uint32_t entry = PACKED_SPECIAL;  // padding, or a symbol marked invalid by extra 99
    if (symbol < meaning_.simple_count) {
      entry =
          symbol < 256 ? PACKED_LITERAL | symbol << 16 | code_bits : PACKED_SPECIAL | PACKED_END | code_bits;
    } else if (symbol != decode_no_symbol) {
      const unsigned extra = meaning_.extra[symbol - meaning_.simple_count] & 0xFF;
      if (extra != OP_INVALID)
        entry = std::uint32_t{meaning_.base[symbol - meaning_.simple_count]} << 16 | code_bits << 8 |
                (code_bits + extra);
    }
    for (unsigned i = index; i < (1u << width); i += 1u << code_bits) out_[level + i] = entry;
  }
  void discard() {}

 private:
  SymbolMeaning meaning_;
  std::span<std::uint32_t> out_;
  unsigned used_ = 0;  // entries of out_ taken by the levels opened so far
};

// One open table on the builder's stack.
template <class Level>
struct OpenLevel {
  Level table;        // the sink's handle of the table
  unsigned width;     // index bits of this table
  unsigned code_low;  // low code bits (those of the levels above) that lead here
};

// The builder proper, writing through `sink`. Returns build_decode_table's
// results, or table_too_large when the sink cannot open a level (out of memory
// for the chain, out of room for the packed array); `built` is false when
// the length set is all zero.
template <class Sink>
MethodResult build_levels(EngineState& s, std::span<const std::uint32_t> lengths, unsigned& bits, Sink& sink,
                          bool& built) {
  constexpr unsigned max_len = decode_max_code_length;
  const unsigned n = static_cast<unsigned>(lengths.size());
  built = false;

  // The end-of-block code's length bounds the levels (16: no bound).
  const unsigned eob_length = n > 256 ? lengths[256] : max_len;

  std::array<unsigned, max_len + 1> length_count{};
  for (std::uint32_t len : lengths) ++length_count[len];
  if (length_count[0] == n) {
    bits = 0;
    return MethodResult::ok;
  }

  unsigned min_len = 1;
  while (length_count[min_len] == 0) ++min_len;
  unsigned max_code = max_len;
  while (length_count[max_code] == 0) --max_code;
  bits = std::clamp(bits, min_len, max_code);

  // Code space check. Left-over codes of the longest length decode as
  // invalid: counting them there makes the tables below complete.
  int free_codes = 1 << min_len;
  for (unsigned len = min_len; len < max_code; ++len) {
    free_codes -= static_cast<int>(length_count[len]);
    if (free_codes < 0) return MethodResult::oversubscribed;
    free_codes <<= 1;
  }
  free_codes -= static_cast<int>(length_count[max_code]);
  if (free_codes < 0) return MethodResult::oversubscribed;
  length_count[max_code] += static_cast<unsigned>(free_codes);

  // Symbols in canonical order: by length, then by symbol.
  std::array<unsigned, max_len + 2> offset{};
  for (unsigned len = 1; len <= max_len; ++len) offset[len + 1] = offset[len] + length_count[len];
  std::uint32_t* sorted = s.inflate.sorted_symbols.data();
  unsigned symbol_count = 0;
  for (unsigned sym = 0; sym < n; ++sym) {
    if (lengths[sym] != 0) {
      sorted[offset[lengths[sym]]++] = sym;
      ++symbol_count;
    }
  }

  std::array<OpenLevel<typename Sink::Level>, max_len + 1> level{};
  int depth = -1;         // current level; -1 is the virtual level of width 0 before the first table
  unsigned consumed = 0;  // code bits resolved by the levels above the current one
  unsigned code = 0;      // current code, bit-reversed (first stream bit lowest)
  unsigned next_symbol = 0;

  auto current_width = [&] { return depth < 0 ? 0u : level[depth].width; };

  for (unsigned len = min_len; len <= max_code; ++len) {
    for (unsigned left = length_count[len]; left > 0; --left) {
      // Open deeper tables until this code ends inside the current one.
      while (len > consumed + current_width()) {
        consumed += current_width();
        ++depth;
        unsigned width = len - consumed;
        const unsigned limit = std::min(max_code - consumed, bits);
        if ((1u << width) > left) {
          // Widen while the following codes would still fill the table.
          unsigned spare = (1u << width) - left;
          unsigned next_len = len;
          while (++width < limit) {
            spare <<= 1;
            ++next_len;
            if (spare <= length_count[next_len]) break;
            spare -= length_count[next_len];
          }
        }
        if (consumed + width > eob_length && consumed < eob_length) width = eob_length - consumed;

        typename Sink::Level fresh{};
        if (!sink.open(width, fresh)) {
          sink.discard();
          return MethodResult::table_too_large;
        }
        level[depth] = {fresh, width, code & ((1u << consumed) - 1u)};
        if (depth > 0) {
          const auto& parent = level[depth - 1];
          sink.link(parent.table, parent.width, (code & ((1u << consumed) - 1u)) >> (consumed - parent.width),
                    fresh, width);
        }
      }

      const unsigned symbol = next_symbol < symbol_count ? sorted[next_symbol++] : decode_no_symbol;
      const auto& cur = level[depth];
      sink.store(cur.table, cur.width, code >> consumed, len - consumed, symbol);

      // Next code: bit-reversed increment of a len-bit number.
      unsigned bit = 1u << (len - 1);
      while (code & bit) {
        code ^= bit;
        bit >>= 1;
      }
      code ^= bit;

      // Close the levels this code has left.
      while ((code & ((1u << consumed) - 1u)) != level[depth].code_low) {
        --depth;
        consumed -= level[depth].width;
      }
    }
  }

  bits = level[0].width;
  built = true;
  return (free_codes != 0 && max_code != 1) ? MethodResult::incomplete_code : MethodResult::ok;
}

}  // namespace

void release_decode_table(DecodeEntry* table) {
  while (table != nullptr) {
    DecodeEntry* header = table - 1;
    DecodeEntry* next = header->next;
    delete[] header;
    table = next;
  }
}

MethodResult build_decode_table(EngineState& s, std::span<const std::uint32_t> lengths, unsigned simple_count,
                                const std::uint16_t* base, const std::uint16_t* extra, DecodeEntry*& table,
                                unsigned& bits) {
  ChainSink sink({simple_count, base, extra});
  bool built = false;
  const MethodResult r = build_levels(s, lengths, bits, sink, built);
  table = sink.first();
  return r == MethodResult::table_too_large ? MethodResult::no_memory : r;
}

MethodResult build_packed_table(EngineState& s, std::span<const std::uint32_t> lengths, unsigned simple_count,
                                const std::uint16_t* base, const std::uint16_t* extra,
                                std::span<std::uint32_t> table, unsigned& bits) {
  PackedSink sink({simple_count, base, extra}, table);
  bool built = false;
  const MethodResult r = build_levels(s, lengths, bits, sink, built);
  if (!built && r == MethodResult::ok) table[0] = PACKED_SPECIAL;  // width 0: every lookup is invalid
  return r;
}
