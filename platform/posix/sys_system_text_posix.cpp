// POSIX implementation of the system texts (see sys_system_text.h).
#include "platform/sys_system_text.h"

#include <cstring>

namespace sys {

std::string error_text(int code) {
  return std::strerror(code);
}

// Each byte of 0x80 or above becomes '?', so ASCII passes unchanged and every byte of a multi-byte
// character gives its own '?'.
std::string system_text_to_cp850(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) out += static_cast<unsigned char>(c) < 0x80 ? c : '?';
  return out;
}

// The text is copied unchanged and true is always returned.
bool system_text_to_product(std::string_view text, std::string& out) {
  out.assign(text);
  return true;
}

std::string product_text_to_system(std::string_view text) {
  return std::string(text);
}

}  // namespace sys
