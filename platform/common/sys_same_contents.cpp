// Byte-for-byte comparison of two files (see sys_fileops.h): plain C
// streams, so both builds share it.
#include <array>
#include <cstring>
#include <string>

#include "platform/sys_fileops.h"

namespace sys {
namespace {

// The installer's paths are backslash-separated; POSIX reads them with "/".
std::string stream_path(const char* path) {
  std::string out = path;
#if !defined(_WIN32)
  for (char& c : out)
    if (c == '\\') c = '/';
#endif
  return out;
}

}  // namespace

bool same_contents(const char* first, const char* second) {
  struct Stream {
    std::FILE* file;
    ~Stream() {
      if (file != nullptr) std::fclose(file);
    }
  };
  const Stream a{std::fopen(stream_path(first).c_str(), "rb")};
  const Stream b{std::fopen(stream_path(second).c_str(), "rb")};
  if (a.file == nullptr || b.file == nullptr) return false;
  std::array<char, 16 * 1024> left;
  std::array<char, 16 * 1024> right;
  for (;;) {
    const std::size_t n = std::fread(left.data(), 1, left.size(), a.file);
    const std::size_t m = std::fread(right.data(), 1, right.size(), b.file);
    if (n != m || std::memcmp(left.data(), right.data(), n) != 0) return false;
    if (n < left.size()) return std::ferror(a.file) == 0 && std::ferror(b.file) == 0;
  }
}

}  // namespace sys
