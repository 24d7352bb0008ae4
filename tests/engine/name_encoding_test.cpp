// Member name encodings: code page 437 to UTF-8 for every upper-half byte,
// UTF-8 well-formedness, the encoding a header's flag and host select, and
// the Unicode path extra field with a matching and a stale CRC.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <cstdint>
#include <span>
#include <string>

#include "engine/extra_field.h"
#include "engine/name_encoding.h"
#include "support/zip_writer.h"

namespace {

// Views the string's bytes as unsigned without copying, so the span is only valid while s lives;
// every caller passes a string that outlasts the call it is used in.
std::span<const std::uint8_t> bytes(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// Each byte becomes two uppercase hex digits and a space, so a failure shows the raw bytes rather
// than text that may not be valid UTF-8; the four-byte buffer holds "XX " plus snprintf's
// terminator.
std::string hex(const std::string& s) {
  std::string out;
  char b[4];
  for (unsigned char c : s) {
    std::snprintf(b, sizeof b, "%02X ", c);
    out += b;
  }
  return out;
}

// Converts into a zero-filled buffer of exactly `room` bytes, then shrinks it to the length the
// converter reports; the default of 1024 is far more than one input byte can need, so callers that
// omit it never see a cut.
std::string to_utf8(const std::string& cp437, std::size_t room = 1024) {
  std::string out(room, '\0');
  const ConvertedName r = cp437_to_utf8(bytes(cp437), std::span<char>(out.data(), out.size()));
  out.resize(r.length);
  return out;
}

// Each of the 128 bytes is converted on its own and compared as hex, so a wrong or missing
// continuation byte shows up byte by byte.
TEST(Cp437, EveryUpperHalfByte) {
  // Byte 0x80 + i as the character the MS-DOS console showed for it.
  const std::array<const char*, 128> expected = {
      "Ç", "ü", "é", "â", "ä", "à", "å", "ç",  // 0x80
      "ê", "ë", "è", "ï", "î", "ì", "Ä", "Å",  // 0x88
      "É", "æ", "Æ", "ô", "ö", "ò", "û", "ù",  // 0x90
      "ÿ", "Ö", "Ü", "¢", "£", "¥", "₧", "ƒ",  // 0x98
      "á", "í", "ó", "ú", "ñ", "Ñ", "ª", "º",  // 0xA0
      "¿", "⌐", "¬", "½", "¼", "¡", "«", "»",  // 0xA8
      "░", "▒", "▓", "│", "┤", "╡", "╢", "╖",  // 0xB0
      "╕", "╣", "║", "╗", "╝", "╜", "╛", "┐",  // 0xB8
      "└", "┴", "┬", "├", "─", "┼", "╞", "╟",  // 0xC0
      "╚", "╔", "╩", "╦", "╠", "═", "╬", "╧",  // 0xC8
      "╨", "╤", "╥", "╙", "╘", "╒", "╓", "╫",  // 0xD0
      "╪", "┘", "┌", "█", "▄", "▌", "▐", "▀",  // 0xD8
      "α", "ß", "Γ", "π", "Σ", "σ", "µ", "τ",  // 0xE0
      "Φ", "Θ", "Ω", "δ", "∞", "φ", "ε", "∩",  // 0xE8
      "≡", "±", "≥", "≤", "⌠", "⌡", "÷", "≈",  // 0xF0
      "°", "∙", "·", "√", "ⁿ", "²", "■", "\xC2\xA0",  // 0xF8 (the last is the no-break space)
  };
  for (unsigned i = 0; i < 128; ++i) {
    // Byte 0x80 + i pairs with expected[i], so i = 0 checks 0x80 and i = 127 checks 0xFF.
    const std::string in(1, static_cast<char>(0x80 + i));
    EXPECT_EQ(hex(to_utf8(in)), hex(expected[i])) << "byte 0x" << std::hex << (0x80 + i);
  }
}

// Room is the whole output span, and a character whose UTF-8 form does not fit is dropped whole
// with cut set. For "\xB0\xB0" with room 5, the first character takes 3 bytes, and the second
// would need 6, so one character is kept and cut is true.
TEST(Cp437, NamesAndCuts) {
  struct Case {
    std::string in;
    std::size_t room;
    std::string out;
    bool cut;
  } cases[] = {
      {"README.TXT", 64, "README.TXT", false},                // ASCII is unchanged
      {"\x84RGER\\M\x81LL.TXT", 64, "äRGER\\MüLL.TXT", false},
      {"\x8E" "a", 64, "Äa", false},
      {"ab\x81", 3, "ab", true},    // ü needs two bytes, one is left: cut before it
      {"ab\x81", 4, "abü", false},
      {"\xB0\xB0", 5, "░", true},   // three bytes each
      {"", 4, "", false},
  };
  for (const Case& c : cases) {
    // The buffer is sized to room with no extra byte, so these cases show the converter may fill
    // all of it: "ab\x81" with room 4 yields four bytes and no cut.
    std::string out(c.room, '\0');
    const ConvertedName r = cp437_to_utf8(bytes(c.in), std::span<char>(out.data(), out.size()));
    out.resize(r.length);
    EXPECT_EQ(out, c.out) << "input " << hex(c.in) << " room " << c.room;
    EXPECT_EQ(r.cut, c.cut) << "input " << hex(c.in) << " room " << c.room;
  }
}

// Valid cases reach up to the last code point; invalid ones cover stray, truncated and missing
// continuations, overlong forms of two, three and four bytes, a surrogate, a code point above the
// range, a byte that never starts a sequence, and raw code page 437 bytes.
TEST(Utf8, WellFormedness) {
  struct Case {
    std::string text;
    bool valid;
  } cases[] = {
      {"", true},
      {"plain.txt", true},
      {"\xC3\xA9t\xC3\xA9", true},          // été
      {"\xE4\xB8\x96\xE7\x95\x8C", true},   // 世界
      {"\xF0\x9F\x98\x80", true},           // U+1F600
      {"\xF4\x8F\xBF\xBF", true},           // U+10FFFF, the last
      {"\x80", false},                      // stray continuation
      {"\xC3", false},                      // cut sequence
      {"\xC3(", false},                     // continuation missing
      {"\xC0\xAF", false},                  // overlong '/'
      {"\xE0\x80\xAF", false},              // overlong '/' in three bytes
      {"\xF0\x80\x80\xAF", false},          // and in four
      {"\xED\xA0\x80", false},              // surrogate D800
      {"\xF4\x90\x80\x80", false},          // above U+10FFFF
      {"\xFF", false},
      {"\x8E\x84", false},                  // code page 437 bytes
  };
  for (const Case& c : cases) EXPECT_EQ(utf8_is_valid(bytes(c.text)), c.valid) << hex(c.text);
}

// The text is 6 bytes: a (1), é (2), 世 (3). A limit inside a character falls back to the previous
// boundary: limit 2 gives 1, and limits 4 and 5 give 3; a limit of 6 or more gives the whole 6.
TEST(Utf8, CutOnCharacterBoundary) {
  const std::string text = "a\xC3\xA9\xE4\xB8\x96";  // a é 世
  struct Case {
    std::size_t limit, length;
  } cases[] = {{0, 0}, {1, 1}, {2, 1}, {3, 3}, {4, 3}, {5, 3}, {6, 6}, {9, 6}};
  for (const Case& c : cases) EXPECT_EQ(utf8_cut_length(bytes(text), c.limit), c.length) << "limit " << c.limit;
}

// Bit 0x0800 selects UTF-8 whatever the host. Without it, hosts 0, 6 and 11 select code page 437
// and the other hosts listed keep the bytes as stored; 0x0808 shows the other flag bits are
// ignored.
TEST(NameEncoding, FlagAndHost) {
  struct Case {
    unsigned flags, host;
    NameEncoding encoding;
  } cases[] = {
      {0x0000, 0, NameEncoding::cp437},      // FAT
      {0x0000, 6, NameEncoding::cp437},      // HPFS
      {0x0000, 11, NameEncoding::cp437},     // NTFS
      {0x0800, 0, NameEncoding::utf8},       // the flag wins over the host
      {0x0800, 3, NameEncoding::utf8},
      {0x0000, 3, NameEncoding::as_stored},  // Unix
      {0x0000, 19, NameEncoding::as_stored}, // OS X
      {0x0000, 1, NameEncoding::as_stored},  // Amiga
      {0x0808, 11, NameEncoding::utf8},      // other flag bits do not matter
  };
  for (const Case& c : cases)
    EXPECT_EQ(name_encoding(c.flags, c.host), c.encoding) << "flags " << c.flags << " host " << c.host;
}

// Builds one extra field block: a two-byte id, a little-endian 16-bit data size of 1 version byte
// + 4 CRC bytes + the name, then the version, the CRC least significant byte first, and the name
// bytes.
std::string unicode_path_block(std::uint8_t version, std::uint32_t crc, const std::string& name) {
  std::string b = "\x75\x70";
  b += static_cast<char>((1 + 4 + name.size()) & 0xFF);
  b += static_cast<char>((1 + 4 + name.size()) >> 8);
  b += static_cast<char>(version);
  for (int i = 0; i < 4; ++i) b += static_cast<char>((crc >> (8 * i)) & 0xFF);
  return b + name;
}

TEST(UnicodePath, CrcDecides) {
  const std::string stored = "M\x81LL.TXT";  // code page 437
  const std::string utf8 = "Müll.txt";
  // The block is trusted only if its CRC equals the CRC of the raw header name, so the good value
  // is taken over the stored code page 437 bytes, not the UTF-8 text.
  const std::uint32_t good = zipw::crc32_of(stored);
  // The length is given explicitly because the literal contains zero bytes, at which the const
  // char* constructor would stop.
  const std::string other_block = std::string("UT\x05\x00\x01\x00\x00\x00\x00", 9);
  struct Case {
    const char* what;
    std::string extra;
    UnicodePath result;
  } cases[] = {
      {"matching CRC", unicode_path_block(1, good, utf8), UnicodePath::good},
      {"behind another block", other_block + unicode_path_block(1, good, utf8), UnicodePath::good},
      {"CRC of another name", unicode_path_block(1, good ^ 1, utf8), UnicodePath::stale},
      {"version 2", unicode_path_block(2, good, utf8), UnicodePath::unusable},
      {"empty name", unicode_path_block(1, good, ""), UnicodePath::unusable},
      {"not UTF-8", unicode_path_block(1, good, "M\x81LL"), UnicodePath::unusable},
      {"no block", other_block, UnicodePath::absent},
      {"block runs past the field", unicode_path_block(1, good, utf8).substr(0, 12), UnicodePath::absent},
  };
  for (const Case& c : cases) {
    // name is an out-parameter; the test reads it only when the result is good.
    std::span<const std::uint8_t> name;
    EXPECT_EQ(unicode_path_read(bytes(c.extra), bytes(stored), name), c.result) << c.what;
    if (c.result == UnicodePath::good) {
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(name.data()), name.size()), utf8) << c.what;
    }
  }
}

// The name the engine works with: Unicode path, code page 437 or as read;
// the buffer's room is respected with a cut between characters.
TEST(MemberName, ToUtf8) {
  const std::string stored = "M\x81LL.TXT";
  // Both blocks use version 1, but stale_path carries the CRC of a different name, so it must not
  // replace the converted name.
  const std::string good_path = unicode_path_block(1, zipw::crc32_of(stored), "Müll.txt");
  const std::string stale_path = unicode_path_block(1, zipw::crc32_of("other"), "Other.txt");
  struct Case {
    const char* what;
    // as_read is what the caller's buffer already holds, lowercased; the CRC is checked against
    // the raw, uppercase stored name, not against this text.
    std::string as_read;  // after lowercasing
    NameEncoding encoding;
    std::string extra;
    std::size_t room;
    std::string name;
    NameSource source;
    bool cut;
  } cases[] = {
      {"code page 437", "m\x81ll.txt", NameEncoding::cp437, "", 64, "müll.txt", NameSource::cp437, false},
      {"Unicode path wins, in its own case", "m\x81ll.txt", NameEncoding::cp437, good_path, 64, "Müll.txt",
       NameSource::unicode_path, false},
      {"stale Unicode path ignored", "m\x81ll.txt", NameEncoding::cp437, stale_path, 64, "müll.txt",
       NameSource::cp437, false},
      {"UTF-8 flag: unchanged", "m\xC3\xBCll", NameEncoding::utf8, "", 64, "m\xC3\xBCll", NameSource::as_read,
       false},
      {"other host: unchanged", "caf\xE9", NameEncoding::as_stored, "", 64, "caf\xE9", NameSource::as_read, false},
      {"ASCII: unchanged", "plain.txt", NameEncoding::cp437, "", 64, "plain.txt", NameSource::as_read, false},
      {"conversion cut between characters", "ab\x81\x81", NameEncoding::cp437, "", 5, "abü", NameSource::cp437,
       true},
      {"Unicode path cut between characters", "m\x81ll.txt", NameEncoding::cp437, good_path, 2, "M",
       NameSource::unicode_path, true},
  };
  for (const Case& c : cases) {
    // The span is room + 1 zeroed bytes with at most room bytes of as_read copied in. Room 2 with
    // the good Unicode path gives a 3-byte span, and "Mü" (3 bytes) is refused, so the converter
    // keeps one byte for the terminator and yields "M" with cut. Room 5 likewise stops "abüü" (6
    // bytes) after "abü".
    std::string buffer(c.room + 1, '\0');
    std::memcpy(buffer.data(), c.as_read.data(), std::min(c.as_read.size(), c.room));
    const NameResult r = member_name_to_utf8(std::span<char>(buffer.data(), buffer.size()), bytes(stored),
                                             c.encoding, bytes(c.extra));
    // c_str reads up to the first zero, which the converter's kept terminator byte or the zero
    // fill guarantees.
    EXPECT_EQ(std::string(buffer.c_str()), c.name) << c.what;
    // The ASCII case reports as_read despite cp437 encoding, so NameSource::cp437 appears only
    // when a byte actually changed.
    EXPECT_EQ(r.source, c.source) << c.what;
    EXPECT_EQ(r.cut, c.cut) << c.what;
  }
}

}  // namespace
