// POSIX implementation of the capture of standard error (see sys_error_capture.h).
#include "platform/sys_error_capture.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

namespace sys {

ErrorCapture::ErrorCapture() {
  const char* directory = std::getenv("TMPDIR");
  std::string name =
      std::string(directory != nullptr && *directory != '\0' ? directory : "/tmp") + "/vok-engine-XXXXXX";
  std::fflush(stderr);
  const int fd = ::mkstemp(name.data());
  if (fd < 0) return;
  saved_fd_ = ::dup(STDERR_FILENO);  // -1 when the process has no standard error
  if (::dup2(fd, STDERR_FILENO) < 0) {
    ::close(fd);
    ::unlink(name.c_str());
    if (saved_fd_ >= 0) ::close(saved_fd_);
    saved_fd_ = -1;
    return;
  }
  ::close(fd);
  if (saved_fd_ >= 0) original_ = ::fdopen(saved_fd_, "w");
  path_ = name;
  active_ = true;
}

ErrorCapture::~ErrorCapture() {
  if (!active_) return;
  std::fflush(stderr);
  if (original_ != nullptr) {
    std::fflush(original_);
    ::dup2(saved_fd_, STDERR_FILENO);
    std::fclose(original_);  // closes saved_fd_
  } else {
    if (saved_fd_ >= 0) ::close(saved_fd_);
    ::close(STDERR_FILENO);  // as it was: no standard error
  }
  ::unlink(path_.c_str());
}

}  // namespace sys
