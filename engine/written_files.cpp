// The files one engine run has written (see written_files.h). A linear
// search: a run writes a few thousand files at most, and each lookup costs
// far less than the file system call that precedes it.
#include "engine/written_files.h"

#include <algorithm>
#include <new>

void WrittenFiles::add(const char* path) {
  sys::FileId id;
  if (!sys::file_id(path, id) || contains(path)) return;
  if (count_ == capacity_) {
    const std::size_t wanted = capacity_ == 0 ? 64 : capacity_ * 2;
    std::unique_ptr<sys::FileId[]> grown(new (std::nothrow) sys::FileId[wanted]);
    if (!grown) return;
    std::copy(ids_.get(), ids_.get() + count_, grown.get());
    ids_ = std::move(grown);
    capacity_ = wanted;
  }
  ids_[count_++] = id;
}

bool WrittenFiles::contains(const char* path) const {
  sys::FileId id;
  if (count_ == 0 || !sys::file_id(path, id)) return false;
  return std::find(ids_.get(), ids_.get() + count_, id) != ids_.get() + count_;
}
