// The printable form of names and comments (see printable_name.h).
//
// The text is walked one character at a time: a well-formed UTF-8 sequence
// (no overlong form, no surrogate, nothing above U+10FFFF) is one character,
// every other byte is one on its own. Only the character's code decides
// whether it is shown escaped.
#include "engine/printable_name.h"

#include <cstdint>

namespace {

// Length of the well-formed UTF-8 character at p (left bytes available) and
// its code point; 0 when p does not start one.
std::size_t utf8_character(const unsigned char* p, std::size_t left, std::uint32_t& code) {
  const unsigned char lead = p[0];
  std::size_t length = 0;
  std::uint32_t least = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1Fu;
    least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0Fu;
    least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07u;
    least = 0x10000;
  } else {
    return 0;
  }
  if (left < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((p[i] & 0xC0u) != 0x80u) return 0;
    code = (code << 6) | (p[i] & 0x3Fu);
  }
  if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

bool is_shown_escaped(std::uint32_t code) {
  return (code >= 0x80 && code <= 0x9F) || (code >= 0x202A && code <= 0x202E) ||
         (code >= 0x2066 && code <= 0x2069);
}

constexpr char hex_digits[] = "0123456789ABCDEF";

}  // namespace

std::size_t printable_copy(const unsigned char* text, std::size_t length, char* out, std::size_t size,
                           bool line_breaks) {
  if (size == 0) return 0;
  std::size_t n = 0;
  std::array<char, 9> shown{};  // one character's printable form
  std::size_t i = 0;
  while (i < length) {
    const unsigned char b = text[i];
    std::size_t taken = 1;
    std::size_t shown_length = 0;
    std::uint32_t code = 0;
    if (b < 0x20 && !(line_breaks && (b == '\n' || b == '\t'))) {
      shown[0] = '^';
      shown[1] = static_cast<char>(b + 64);
      shown_length = 2;
    } else if (b == 0x7F) {
      shown[0] = '^';
      shown[1] = '?';
      shown_length = 2;
    } else if (b < 0x80) {
      shown[0] = static_cast<char>(b);
      shown_length = 1;
    } else if (const std::size_t length_utf8 = utf8_character(text + i, length - i, code); length_utf8 > 0) {
      taken = length_utf8;
      if (is_shown_escaped(code)) {
        const char form[9] = {'<',
                              'U',
                              '+',
                              hex_digits[(code >> 12) & 15],
                              hex_digits[(code >> 8) & 15],
                              hex_digits[(code >> 4) & 15],
                              hex_digits[code & 15],
                              '>',
                              '\0'};
        for (shown_length = 0; shown_length < 8; ++shown_length) shown[shown_length] = form[shown_length];
      } else {
        for (shown_length = 0; shown_length < taken; ++shown_length)
          shown[shown_length] = static_cast<char>(text[i + shown_length]);
      }
    } else if (b <= 0x9F) {
      shown[0] = '\\';
      shown[1] = 'x';
      shown[2] = hex_digits[b >> 4];
      shown[3] = hex_digits[b & 15];
      shown_length = 4;
    } else {
      shown[0] = static_cast<char>(b);
      shown_length = 1;
    }
    if (n + shown_length >= size) break;
    for (std::size_t k = 0; k < shown_length; ++k) out[n++] = shown[k];
    i += taken;
  }
  out[n] = '\0';
  return n;
}

std::size_t printable_name_copy(const char* name, char* out, std::size_t size) {
  std::size_t length = 0;
  while (name[length] != '\0') ++length;
  return printable_copy(reinterpret_cast<const unsigned char*>(name), length, out, size, false);
}
