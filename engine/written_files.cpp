// The files one engine run has written (see written_files.h): an
// open-addressing hash set of file identities, at most half full, grown by
// doubling. A run may write tens of thousands of files; a lookup stays one
// or two probes.
#include "engine/written_files.h"

#include <new>

namespace {

std::size_t slot_of(const sys::FileId& id, std::size_t mask) {
  std::uint64_t h = (id.index ^ (id.volume * 0x9E3779B97F4A7C15ull)) * 0xBF58476D1CE4E5B9ull;
  h ^= h >> 31;
  return static_cast<std::size_t>(h) & mask;
}

}  // namespace

bool WrittenFiles::insert(const sys::FileId& id) {
  std::size_t i = slot_of(id, capacity_ - 1);
  while (used_[i]) {
    if (ids_[i] == id) return false;
    i = (i + 1) & (capacity_ - 1);
  }
  used_[i] = 1;
  ids_[i] = id;
  ++count_;
  return true;
}

bool WrittenFiles::grow() {
  const std::size_t wanted = capacity_ == 0 ? 256 : capacity_ * 2;
  std::unique_ptr<sys::FileId[]> ids(new (std::nothrow) sys::FileId[wanted]);
  std::unique_ptr<std::uint8_t[]> used(new (std::nothrow) std::uint8_t[wanted]());
  if (!ids || !used) return false;
  std::unique_ptr<sys::FileId[]> old_ids = std::move(ids_);
  std::unique_ptr<std::uint8_t[]> old_used = std::move(used_);
  const std::size_t old_capacity = capacity_;
  ids_ = std::move(ids);
  used_ = std::move(used);
  capacity_ = wanted;
  count_ = 0;
  for (std::size_t i = 0; i < old_capacity; ++i)
    if (old_used[i]) (void)insert(old_ids[i]);
  return true;
}

void WrittenFiles::add(const sys::FileId& id) {
  if ((count_ + 1) * 2 > capacity_ && !grow()) return;
  (void)insert(id);
}

bool WrittenFiles::contains(const char* path) const {
  sys::FileId id;
  if (count_ == 0 || !sys::file_id(path, id)) return false;
  for (std::size_t i = slot_of(id, capacity_ - 1); used_[i]; i = (i + 1) & (capacity_ - 1))
    if (ids_[i] == id) return true;
  return false;
}
