// The files one engine run has written, by identity.
//
// Two members can reach the same file under different names: two entries of
// the same name, names that differ only in letter case on a file system that
// ignores case, or a directory reached by its 8.3 short name (PROGRA~1) on
// Windows. Comparing names cannot see all of these; comparing the file the
// name leads to can. After each member is written its file's identity
// (device and inode, or volume serial number and file index) is kept here,
// and before a member is written the existing file at its path is looked up.
// Without memory for the list the check is simply not made.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/sys_file.h"

class WrittenFiles {
 public:
  void clear() {
    ids_.reset();
    used_.reset();
    count_ = capacity_ = 0;
  }
  // Records a file written in this run.
  void add(const sys::FileId& id);
  // True when path leads to a file recorded in this run.
  [[nodiscard]] bool contains(const char* path) const;

 private:
  bool insert(const sys::FileId& id);  // false when it is there already
  bool grow();                         // false without memory
  std::unique_ptr<sys::FileId[]> ids_;
  std::unique_ptr<std::uint8_t[]> used_;  // one byte per slot: 1 when ids_[slot] holds an identity
  std::size_t count_ = 0;
  std::size_t capacity_ = 0;  // slots, a power of two (0 before the first file)
};
