// Names as they are printed: every byte below 32 becomes "^" and the byte
// plus 64 (ESC shows as ^[, BEL as ^G), so that a member name cannot move the
// cursor, retitle the terminal or clear the screen. The listing, the progress
// lines and every message that shows a member name or an output path print it
// through this one filter.
#pragma once

#include <array>
#include <cstddef>

// Longest text filtered whole: a path of 260 characters and a name of 260,
// every byte doubled.
inline constexpr std::size_t printable_name_capacity = 1041;

// Writes the printable form of name into out (size bytes, always terminated,
// cut to fit); returns its length. Safe in a signal handler: no allocation,
// no locale, no stream.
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
