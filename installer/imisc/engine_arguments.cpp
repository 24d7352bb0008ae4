// The engine's argument vectors (see engine_arguments.h).
#include "installer/imisc/engine_arguments.h"

#include <cstring>
#include <new>

bool EngineArguments::set(std::initializer_list<const char*> texts) {
  pointers_.fill(nullptr);
  block_.reset();
  count_ = 0;
  if (texts.size() >= pointer_count) return false;
  for (const char* text : texts)
    if (std::strlen(text) > engine_argument_max_length) return false;

  block_.reset(new (std::nothrow) char[texts.size() * engine_argument_size]());  // zero-filled
  if (!block_) return false;
  std::size_t k = 0;
  for (const char* text : texts) {
    char* slot = block_.get() + k * engine_argument_size;
    std::memcpy(slot, text, std::strlen(text));
    pointers_[k++] = slot;
  }
  count_ = static_cast<int>(texts.size());
  return true;
}
