// The printable form of names (see printable_name.h).
#include "engine/printable_name.h"

std::size_t printable_name_copy(const char* name, char* out, std::size_t size) {
  if (size == 0) return 0;
  std::size_t n = 0;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p != 0; ++p) {
    const bool control = *p < 32;
    if (n + (control ? 2 : 1) >= size) break;
    if (control) {
      out[n++] = '^';
      out[n++] = static_cast<char>(*p + 64);
    } else {
      out[n++] = static_cast<char>(*p);
    }
  }
  out[n] = '\0';
  return n;
}
