// The engine's argument vectors (see engine_arguments.h).
#include "installer/imisc/engine_arguments.h"

#include <cstring>
#include <new>

// Everything is cleared before the first refusal, so a false return leaves an empty vector; ten or
// more texts are refused, keeping the tenth pointer null.
bool EngineArguments::set(std::initializer_list<const char*> texts) {
  pointers_.fill(nullptr);
  block_.reset();
  count_ = 0;
  if (texts.size() >= pointer_count) return false;
  std::size_t block_size = 0;
  for (const char* text : texts) block_size += std::strlen(text) + 1;

  block_.reset(new (std::nothrow) char[block_size]());  // zero-filled
  if (!block_) return false;
  char* next = block_.get();
  std::size_t k = 0;
  // Only the characters are copied: the zero fill supplies each terminator.
  for (const char* text : texts) {
    const std::size_t length = std::strlen(text);
    std::memcpy(next, text, length);
    pointers_[k++] = next;
    next += length + 1;
  }
  count_ = static_cast<int>(texts.size());
  return true;
}
