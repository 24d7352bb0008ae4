// What both implementations share: reading the captured text back (see sys_error_capture.h).
#include "platform/sys_error_capture.h"

namespace sys {

std::string ErrorCapture::take() {
  std::string text;
  if (!active_) return text;
  std::fflush(stderr);
  std::FILE* file = std::fopen(path_.c_str(), "rb");
  if (file == nullptr) return text;
  if (std::fseek(file, taken_, SEEK_SET) == 0) {
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
  }
  std::fclose(file);
  taken_ += static_cast<long>(text.size());
  return text;
}

}  // namespace sys
