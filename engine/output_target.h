// Where a member's bytes go: a file the engine created, which it owns and
// closes, or a descriptor it only borrows (standard output). One record
// holds the descriptor and its ownership, so that closing the output can
// neither leak the file nor leave a stale descriptor to write to.
#pragma once

#include "platform/sys_file.h"

class OutputTarget {
 public:
  // A file created for the member (a descriptor below 0 is no output).
  void own(int fd) {
    owned_.reset(fd);
    fd_ = owned_.get();
  }
  // A descriptor someone else closes.
  void borrow(int fd) {
    owned_.reset();
    fd_ = fd;
  }
  void close() {
    owned_.reset();
    fd_ = -1;
  }
  // Gives up the file the engine created without closing it: its
  // descriptor, now the caller's to close.
  [[nodiscard]] int release() {
    fd_ = -1;
    return owned_.release();
  }
  [[nodiscard]] int fd() const { return fd_; }
  [[nodiscard]] bool is_open() const { return fd_ >= 0; }
  [[nodiscard]] bool is_owned_file() const { return owned_.valid(); }

 private:
  sys::FileHandle owned_;
  int fd_ = -1;
};
