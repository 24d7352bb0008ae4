// Names and comments as they are printed: nothing in them may drive the
// terminal. Every byte below 32 becomes "^" and the byte plus 64 (ESC shows as
// ^[, BEL as ^G) and DEL becomes ^?, so that a member name cannot move the
// cursor, retitle the terminal or clear the screen. The C1 controls, which
// some terminals obey as well (0x9B is CSI), are shown escaped: as
// "<U+009B>" when they come as UTF-8 characters (U+0080..U+009F) and as
// "\x9B" when a raw byte 0x80..0x9F stands outside a UTF-8 character. The
// bidirectional embeddings, overrides and isolates (U+202A..U+202E,
// U+2066..U+2069), which make a name read backwards, are shown as
// "<U+202E>". Everything else, UTF-8 characters and other bytes, passes as
// it is. The listing, the report, the comments, the progress lines and every
// message that shows a member name or an output path print through this
// one filter.
#pragma once

#include <array>
#include <cstddef>

// Longest text filtered whole: a path of 260 characters and a name of 260,
// every byte grown fourfold at most ("\x9B").
inline constexpr std::size_t printable_name_capacity = 4 * 520 + 1;

// Writes the printable form of text[0, length) into out (size bytes, always
// terminated, cut to fit at a character); returns its length. With
// `line_breaks`, LF and TAB pass (comments are text of several lines).
// Safe in a signal handler: no allocation, no locale, no stream.
std::size_t printable_copy(const unsigned char* text, std::size_t length, char* out, std::size_t size,
                           bool line_breaks);

// The same for a terminated name, without line breaks.
std::size_t printable_name_copy(const char* name, char* out, std::size_t size);

// The printable form of one name, as a printf argument:
// std::printf("%s", PrintableName(name).c_str()).
class PrintableName {
 public:
  explicit PrintableName(const char* name) { printable_name_copy(name, text_.data(), text_.size()); }
  [[nodiscard]] const char* c_str() const { return text_.data(); }

 private:
  std::array<char, printable_name_capacity> text_{};
};
