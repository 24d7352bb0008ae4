// Member name encodings (see name_encoding.h).
#include "engine/name_encoding.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "engine/extra_field.h"
#include "engine/zip_format.h"

namespace {

// Upper half of code page 437: byte 0x80 + i => Unicode character.
constexpr std::array<char16_t, 128> cp437_upper_half = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 0x80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 0x88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 0x90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 0x98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // 0xA0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // 0xA8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // 0xB0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // 0xB8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // 0xC0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // 0xC8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // 0xD0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // 0xD8
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // 0xE0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // 0xE8
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // 0xF0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // 0xF8
};
static_assert(cp437_upper_half[0x81 - 0x80] == u'\u00FC');  // u umlaut
static_assert(cp437_upper_half[0xE1 - 0x80] == u'\u00DF');  // sharp s (also beta)
static_assert(cp437_upper_half[0xFF - 0x80] == u'\u00A0');  // no-break space

// Every character of the table needs at most three UTF-8 bytes.
constexpr std::size_t utf8_length(char16_t c) {
  return c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
}

std::size_t put_utf8(char16_t c, char* out) {
  if (c < 0x80) {
    out[0] = static_cast<char>(c);
    return 1;
  }
  if (c < 0x800) {
    out[0] = static_cast<char>(0xC0 | (c >> 6));
    out[1] = static_cast<char>(0x80 | (c & 0x3F));
    return 2;
  }
  out[0] = static_cast<char>(0xE0 | (c >> 12));
  out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  out[2] = static_cast<char>(0x80 | (c & 0x3F));
  return 3;
}

// Length of the UTF-8 sequence that starts at text[i], or 0 when it is not
// well-formed.
std::size_t utf8_sequence_length(std::span<const std::uint8_t> text, std::size_t i) {
  const unsigned b0 = text[i];
  if (b0 < 0x80) return 1;
  std::size_t n;
  unsigned lowest;  // smallest code point this length may carry (no overlong forms)
  unsigned c;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    n = 2, lowest = 0x80, c = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    n = 3, lowest = 0x800, c = b0 & 0x0F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    n = 4, lowest = 0x10000, c = b0 & 0x07;
  } else {
    return 0;  // a continuation byte, C0/C1 (always overlong) or F5..FF
  }
  if (text.size() - i < n) return 0;
  for (std::size_t k = 1; k < n; ++k) {
    const unsigned b = text[i + k];
    if ((b & 0xC0) != 0x80) return 0;
    c = (c << 6) | (b & 0x3F);
  }
  if (c < lowest || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  return n;
}

}  // namespace

NameEncoding name_encoding(unsigned flags, unsigned host) {
  if (flags & zipfmt::flag_utf8) return NameEncoding::utf8;
  if (host == zipfmt::host_fat || host == zipfmt::host_hpfs || host == zipfmt::host_ntfs)
    return NameEncoding::cp437;
  return NameEncoding::as_stored;
}

char16_t cp437_to_unicode(std::uint8_t byte) {
  return byte < 0x80 ? static_cast<char16_t>(byte) : cp437_upper_half[byte - 0x80u];
}

ConvertedName cp437_to_utf8(std::span<const std::uint8_t> in, std::span<char> out) {
  ConvertedName r;
  for (const std::uint8_t byte : in) {
    const char16_t c = cp437_to_unicode(byte);
    if (out.size() - r.length < utf8_length(c)) {
      r.cut = true;
      break;
    }
    r.length += put_utf8(c, out.data() + r.length);
  }
  return r;
}

bool utf8_is_valid(std::span<const std::uint8_t> text) {
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t n = utf8_sequence_length(text, i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

bool text_is_ascii(std::span<const std::uint8_t> text) {
  for (const std::uint8_t byte : text)
    if (byte >= 0x80) return false;
  return true;
}

std::size_t utf8_cut_length(std::span<const std::uint8_t> text, std::size_t limit) {
  if (text.size() <= limit) return text.size();
  std::size_t end = limit;
  while (end > 0 && (text[end] & 0xC0) == 0x80) --end;  // text[end] is the first byte left out
  return end;
}

NameResult member_name_to_utf8(std::span<char> name, std::span<const std::uint8_t> stored,
                               NameEncoding encoding, std::span<const std::uint8_t> extra) {
  NameResult r;
  if (name.empty()) return r;
  const std::size_t room = name.size() - 1;
  std::span<const std::uint8_t> unicode;
  if (unicode_path_read(extra, stored, unicode) == UnicodePath::good) {
    const std::size_t n = utf8_cut_length(unicode, room);
    std::memcpy(name.data(), unicode.data(), n);
    name[n] = '\0';
    r.source = NameSource::unicode_path;
    r.cut = n < unicode.size();
    r.holds_nul = std::memchr(unicode.data(), 0, unicode.size()) != nullptr;
    return r;
  }
  r.holds_nul = !stored.empty() && std::memchr(stored.data(), 0, stored.size()) != nullptr;
  const std::size_t length = std::strlen(name.data());
  const auto as_read =
      std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(name.data()), length);
  if (encoding != NameEncoding::cp437 || text_is_ascii(as_read)) return r;
  // Converted from a copy: the UTF-8 form is longer than the name it
  // replaces. The engine's names are cut to 260 bytes long before this.
  std::array<std::uint8_t, 1024> copy{};
  const std::size_t n = std::min(length, copy.size());
  std::memcpy(copy.data(), name.data(), n);
  const ConvertedName c = cp437_to_utf8(std::span<const std::uint8_t>(copy.data(), n), name.first(room));
  name[c.length] = '\0';
  r.source = NameSource::cp437;
  r.cut = c.cut;
  return r;
}
