// build_decode_table and build_packed_table: every canonical code of a length
// set decodes to its symbol with exactly its length in bits, through however
// many levels, and both kinds of table have the same widths; the code-space
// results; the end-of-block bound on table widths; a packed set too large for
// its array.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/methods/decode_table.h"
#include "support/method_result_print.h"

namespace {

// RFC 1951 canonical codes, first stream bit lowest (bit-reversed).
std::vector<unsigned> canonical_codes(const std::vector<std::uint32_t>& lengths) {
  unsigned count[17] = {};
  for (auto l : lengths) ++count[l];
  count[0] = 0;
  unsigned next[17] = {};
  unsigned code = 0;
  for (int len = 1; len <= 16; ++len) {
    code = (code + count[len - 1]) << 1;
    next[len] = code;
  }
  std::vector<unsigned> codes(lengths.size());
  for (std::size_t sym = 0; sym < lengths.size(); ++sym) {
    unsigned len = lengths[sym];
    if (len == 0) continue;
    unsigned c = next[len]++, rev = 0;
    for (unsigned i = 0; i < len; ++i) rev |= ((c >> i) & 1u) << (len - 1 - i);
    codes[sym] = rev;
  }
  return codes;
}

struct Lookup {
  const DecodeEntry* entry;
  unsigned bits_used;  // code bits the walk dropped
  int levels;
};

// Walks the table as a decoder does, for the bit string `stream` (LSB first).
Lookup walk(const DecodeEntry* table, unsigned bits, unsigned stream) {
  const DecodeEntry* e = &table[stream & ((1u << bits) - 1u)];
  unsigned used = 0;
  int levels = 1;
  while (e->op > OP_LITERAL && e->op != OP_INVALID) {
    used += e->bits;
    unsigned w = e->op - OP_LINK_BASE;
    e = &e->next[(stream >> used) & ((1u << w) - 1u)];
    ++levels;
  }
  return {e, used + e->bits, levels};
}

struct PackedLookup {
  std::uint32_t entry;
  unsigned bits_used;  // code bits the walk dropped (extra bits not counted)
  int levels;
};

PackedLookup walk_packed(const std::vector<std::uint32_t>& table, unsigned bits, unsigned stream) {
  std::uint32_t e = table[stream & ((1u << bits) - 1u)];
  unsigned used = 0;
  int levels = 1;
  while (e & PACKED_LINK) {
    used += e & 0xFF;
    const unsigned w = (e >> 8) & 0xF;
    e = table[(e >> 16) + ((stream >> used) & ((1u << w) - 1u))];
    ++levels;
  }
  const bool has_extra = (e & (PACKED_LITERAL | PACKED_SPECIAL)) == 0;
  return {e, used + (has_extra ? (e >> 8) & 0xF : e & 0xFF), levels};
}

std::vector<std::uint32_t> fixed_literal_lengths() {
  std::vector<std::uint32_t> l(288);
  for (int i = 0; i < 288; ++i) l[i] = i < 144 ? 8 : i < 256 ? 9 : i < 280 ? 7 : 8;
  return l;
}

// Length bases and extra bits of symbols 257.. (a short slice suffices here).
constexpr std::uint16_t test_base[31] = {3,  4,  5,  6,  7,  8,  9,  10,  11,  13,  15,  17,  19,  23, 27, 31,
                                         35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258, 0,  0};
constexpr std::uint16_t test_extra[31] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2,  2, 2,
                                          3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0, 99, 99};

struct Built {
  DecodeTablePtr table;
  unsigned bits;
  MethodResult result;
};

Built build(EngineState& s, const std::vector<std::uint32_t>& lengths, unsigned simple, unsigned want_bits) {
  DecodeEntry* t = reinterpret_cast<DecodeEntry*>(1);  // must be overwritten
  unsigned bits = want_bits;
  const bool has_base = lengths.size() > simple;
  MethodResult r = build_decode_table(s, lengths, simple, has_base ? test_base : nullptr,
                                      has_base ? test_extra : nullptr, t, bits);
  return {DecodeTablePtr(t), bits, r};
}

struct BuiltPacked {
  std::vector<std::uint32_t> table;
  unsigned bits;
  MethodResult result;
};

BuiltPacked build_packed(EngineState& s, const std::vector<std::uint32_t>& lengths, unsigned simple,
                         unsigned want_bits, std::size_t room = 4096) {
  BuiltPacked b{std::vector<std::uint32_t>(room, 0xDEADBEEF), want_bits, MethodResult::ok};
  const bool has_base = lengths.size() > simple;
  b.result = build_packed_table(s, lengths, simple, has_base ? test_base : nullptr,
                                has_base ? test_extra : nullptr, b.table, b.bits);
  return b;
}

// Every code decodes to its own symbol with its own length.
TEST(DecodeTable, EveryCodeDecodesToItsSymbol) {
  struct Case {
    std::string name;
    std::vector<std::uint32_t> lengths;
    unsigned simple;
    unsigned want_bits;
    unsigned expect_bits;
  };
  std::vector<std::uint32_t> skewed(40);  // lengths 1..15 then a tail of 15s: three levels under width 4
  for (unsigned i = 0; i < 14; ++i) skewed[i] = i + 1;
  skewed[14] = 15;
  skewed[15] = 15;
  std::vector<std::uint32_t> eob_short(288, 0);  // symbol 256 of length 2
  eob_short[256] = 2;
  eob_short[65] = 1;
  eob_short[257] = 3;
  eob_short[258] = 4;
  for (unsigned i = 0; i < 16; ++i) eob_short[i] = 8;  // 16 codes of 8 bits fill the rest
  std::vector<std::uint32_t> uniform19(19, 0);
  for (unsigned i = 0; i < 16; ++i) uniform19[i] = 4;
  std::vector<Case> cases = {
      {"fixed literal/length at width 7", fixed_literal_lengths(), 257, 7, 7},
      {"fixed literal/length at 9: bounded by the 7-bit end of block", fixed_literal_lengths(), 257, 9, 7},
      {"request above the longest code is lowered", uniform19, 19, 7, 4},
      {"request below the shortest code is raised", fixed_literal_lengths(), 257, 3, 7},
      {"15-bit codes through narrow tables", skewed, 40, 4, 4},
      {"end-of-block code ends a level", eob_short, 257, 9, 2},
  };
  for (const auto& c : cases) {
    auto s = std::make_unique<EngineState>();
    Built b = build(*s, c.lengths, c.simple, c.want_bits);
    ASSERT_EQ(b.result, MethodResult::ok) << c.name;
    ASSERT_NE(b.table, nullptr) << c.name;
    EXPECT_EQ(b.bits, c.expect_bits) << c.name;
    BuiltPacked p = build_packed(*s, c.lengths, c.simple, c.want_bits);
    ASSERT_EQ(p.result, MethodResult::ok) << c.name;
    EXPECT_EQ(p.bits, c.expect_bits) << c.name;
    auto codes = canonical_codes(c.lengths);
    for (unsigned sym = 0; sym < c.lengths.size(); ++sym) {
      if (c.lengths[sym] == 0) continue;
      // Bits above the code are arbitrary stream bits: use ones to show they are not looked at.
      unsigned stream = codes[sym] | (~0u << c.lengths[sym]);
      Lookup k = walk(b.table.get(), b.bits, stream);
      PackedLookup pk = walk_packed(p.table, p.bits, stream);
      EXPECT_EQ(pk.levels, k.levels) << c.name << ", packed, symbol " << sym;
      if (pk.entry != PACKED_SPECIAL) {  // an invalid entry has nothing to drop
        EXPECT_EQ(pk.bits_used, c.lengths[sym]) << c.name << ", packed, symbol " << sym;
      }
      std::uint32_t want;
      if (sym < c.simple) {
        want = sym < 256 ? PACKED_LITERAL | sym << 16 | k.entry->bits
                         : PACKED_SPECIAL | PACKED_END | k.entry->bits;
      } else if (test_extra[sym - c.simple] == 99) {
        want = PACKED_SPECIAL;
      } else {
        want = std::uint32_t{test_base[sym - c.simple]} << 16 | std::uint32_t{k.entry->bits} << 8 |
               (k.entry->bits + test_extra[sym - c.simple]);
      }
      EXPECT_EQ(pk.entry, want) << c.name << ", packed, symbol " << sym;
      EXPECT_EQ(k.bits_used, c.lengths[sym]) << c.name << ", symbol " << sym;
      if (sym < c.simple) {
        EXPECT_EQ(k.entry->op, sym < 256 ? OP_LITERAL : OP_END_OF_BLOCK) << c.name << ", symbol " << sym;
        EXPECT_EQ(k.entry->value, sym) << c.name << ", symbol " << sym;
      } else {
        EXPECT_EQ(k.entry->op, test_extra[sym - c.simple]) << c.name << ", symbol " << sym;
        EXPECT_EQ(k.entry->value, test_base[sym - c.simple]) << c.name << ", symbol " << sym;
      }
    }
  }
}

TEST(DecodeTable, LevelsFollowTheRequestedWidth) {
  // Codes of 15 bits with a first level of 9: one sub-table lookup; with 4: more.
  std::vector<std::uint32_t> skewed(16);
  for (unsigned i = 0; i < 14; ++i) skewed[i] = i + 1;
  skewed[14] = 15;
  skewed[15] = 15;
  auto codes = canonical_codes(skewed);
  auto s = std::make_unique<EngineState>();
  Built wide = build(*s, skewed, 16, 9);
  Built narrow = build(*s, skewed, 16, 4);
  EXPECT_EQ(walk(wide.table.get(), wide.bits, codes[15]).levels, 2);
  EXPECT_EQ(walk(wide.table.get(), wide.bits, codes[3]).levels, 1);  // 4 bits: first level
  EXPECT_GE(walk(narrow.table.get(), narrow.bits, codes[15]).levels, 3);
}

TEST(DecodeTable, EndOfBlockLengthBoundsTheFirstLevel) {
  // Symbol 256 of length 3 and the first level requested at 9: the table is 3 wide
  // so that end of block resolves without looking at bits behind it.
  std::vector<std::uint32_t> l(258, 0);
  l[256] = 3;
  l[0] = 1;
  l[1] = 2;
  for (unsigned i = 2; i < 10; ++i) l[i] = 6;
  auto s = std::make_unique<EngineState>();
  Built b = build(*s, l, 257, 9);
  ASSERT_EQ(b.result, MethodResult::ok);
  EXPECT_EQ(b.bits, 3u);
  auto codes = canonical_codes(l);
  Lookup k = walk(b.table.get(), b.bits, codes[256]);
  EXPECT_EQ(k.entry->op, OP_END_OF_BLOCK);
  EXPECT_EQ(k.levels, 1);
  EXPECT_EQ(walk(b.table.get(), b.bits, codes[9]).entry->value, 9);
}

TEST(DecodeTable, CodeSpaceResults) {
  struct Case {
    const char* name;
    std::vector<std::uint32_t> lengths;
    MethodResult result;
  };
  std::vector<Case> cases = {
      {"complete", {2, 2, 2, 2}, MethodResult::ok},
      {"one code of length 1 counts as complete", {0, 1, 0}, MethodResult::ok},
      {"two codes of length 2", {2, 2, 0, 0}, MethodResult::incomplete_code},
      {"one code of length 2", {0, 0, 2}, MethodResult::incomplete_code},
      {"three codes of length 1", {1, 1, 1}, MethodResult::oversubscribed},
      {"over-subscribed at the longest length", {1, 2, 3, 3, 3}, MethodResult::oversubscribed},
      {"over-subscribed at a shorter length", {1, 1, 2, 5}, MethodResult::oversubscribed},
      {"all lengths zero", {0, 0, 0}, MethodResult::ok},
  };
  for (const auto& c : cases) {
    auto s = std::make_unique<EngineState>();
    Built b = build(*s, c.lengths, static_cast<unsigned>(c.lengths.size()), 7);
    EXPECT_EQ(b.result, c.result) << c.name;
    if (c.result == MethodResult::oversubscribed) {
      EXPECT_EQ(b.table, nullptr) << c.name;
    }
    EXPECT_EQ(build_packed(*s, c.lengths, static_cast<unsigned>(c.lengths.size()), 7).result, c.result)
        << c.name;
  }
  auto s = std::make_unique<EngineState>();
  Built empty = build(*s, {0, 0, 0}, 3, 7);
  EXPECT_EQ(empty.table, nullptr);
  EXPECT_EQ(empty.bits, 0u);
  BuiltPacked empty_packed = build_packed(*s, {0, 0, 0}, 3, 7);
  EXPECT_EQ(empty_packed.bits, 0u);
  EXPECT_EQ(empty_packed.table[0], PACKED_SPECIAL);  // every lookup meets an invalid entry
}

TEST(DecodeTable, PackedLevelsMustFitTheirArray) {
  auto s = std::make_unique<EngineState>();
  // A lone 15-bit code: its first level is raised to 15 bits, 32768 entries.
  const std::vector<std::uint32_t> lone(2, 15);
  EXPECT_EQ(build_packed(*s, {0, 15}, 0, 8, 1024).result, MethodResult::table_too_large);
  EXPECT_EQ(build_packed(*s, lone, 2, 8, 1024).result, MethodResult::table_too_large);
  // The skewed set of 15-bit codes at width 4: fits exactly, and not one entry less.
  std::vector<std::uint32_t> skewed(16);
  for (unsigned i = 0; i < 14; ++i) skewed[i] = i + 1;
  skewed[14] = 15;
  skewed[15] = 15;
  std::size_t needed = 0;
  for (std::size_t room = 1; room <= 4096 && needed == 0; ++room)
    if (build_packed(*s, skewed, 16, 4, room).result == MethodResult::ok) needed = room;
  ASSERT_GT(needed, 16u);  // a first level and sub-tables
  BuiltPacked exact = build_packed(*s, skewed, 16, 4, needed);
  auto codes = canonical_codes(skewed);
  for (unsigned sym = 0; sym < 16; ++sym) {
    const PackedLookup k = walk_packed(exact.table, exact.bits, codes[sym]);
    EXPECT_EQ(k.entry & (PACKED_LITERAL | 0xFF0000), PACKED_LITERAL | sym << 16) << "symbol " << sym;
    EXPECT_EQ(k.bits_used, skewed[sym]) << "symbol " << sym;
  }
}

TEST(DecodeTable, LeftOverCodesOfAnIncompleteSetAreInvalid) {
  // Symbols 0 and 1 of length 2 take codes 00 and 10 (reversed: 0b00, 0b10);
  // the two unused codes of length 2 must decode to OP_INVALID, not to garbage.
  std::vector<std::uint32_t> l = {2, 2};
  auto s = std::make_unique<EngineState>();
  Built b = build(*s, l, 2, 7);
  ASSERT_EQ(b.result, MethodResult::incomplete_code);
  ASSERT_EQ(b.bits, 2u);
  auto codes = canonical_codes(l);
  unsigned seen_invalid = 0;
  for (unsigned stream = 0; stream < 4; ++stream) {
    Lookup k = walk(b.table.get(), b.bits, stream);
    EXPECT_EQ(k.bits_used, 2u);
    if (stream == codes[0] || stream == codes[1]) {
      EXPECT_EQ(k.entry->op, OP_LITERAL) << "stream " << stream;
    } else {
      seen_invalid += k.entry->op == OP_INVALID;
    }
  }
  EXPECT_EQ(seen_invalid, 2u);

  // The fixed distance code: 30 of 32 five-bit codes; symbols 30 and 31 are the gap.
  std::vector<std::uint32_t> d(30, 5);
  Built fd = build(*s, d, 0, 5);
  EXPECT_EQ(fd.result, MethodResult::incomplete_code);
  EXPECT_EQ(walk(fd.table.get(), fd.bits, 0x0F /* reversed 11110 */).entry->op, OP_INVALID);
  EXPECT_EQ(walk(fd.table.get(), fd.bits, 0x1F /* 11111 */).entry->op, OP_INVALID);
}

}  // namespace
