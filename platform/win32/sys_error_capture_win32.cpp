// Win32 implementation of the capture of standard error (see sys_error_capture.h).
//
// A GUI program usually starts without standard error: the C runtime's
// stream then has no usable descriptor, so the capture reopens the stream
// itself on the temporary file (freopen) instead of replacing descriptor 2,
// and afterwards points the stream's descriptor back at the original handle,
// or at NUL when there was none.
#include "platform/sys_error_capture.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace sys {

ErrorCapture::ErrorCapture() {
  char directory[MAX_PATH + 1];
  char name[MAX_PATH + 1];
  const DWORD length = GetTempPathA(sizeof directory, directory);
  if (length == 0 || length > MAX_PATH) return;
  if (GetTempFileNameA(directory, "vok", 0, name) == 0) return;
  std::fflush(stderr);
  const int fd = _fileno(stderr);
  if (fd >= 0 && _get_osfhandle(fd) != -1 && _get_osfhandle(fd) != -2) saved_fd_ = _dup(fd);
  if (std::freopen(name, "w+b", stderr) == nullptr) {
    if (saved_fd_ >= 0) _close(saved_fd_);
    DeleteFileA(name);
    saved_fd_ = -1;
    return;
  }
  std::setvbuf(stderr, nullptr, _IONBF, 0);
  if (saved_fd_ >= 0) original_ = _fdopen(_dup(saved_fd_), "w");
  // Buffered whatever it leads to (a character device would otherwise get
  // a write per character run): the caller flushes where it matters.
  if (original_ != nullptr) std::setvbuf(original_, nullptr, _IOFBF, 1 << 14);
  path_ = name;
  active_ = true;
}

ErrorCapture::~ErrorCapture() {
  if (!active_) return;
  std::fflush(stderr);
  if (original_ != nullptr) std::fclose(original_);
  if (saved_fd_ >= 0) {
    _dup2(saved_fd_, _fileno(stderr));  // closes the temporary file's descriptor
    _close(saved_fd_);
  } else {
    (void)std::freopen("NUL", "wb", stderr);
  }
  DeleteFileA(path_.c_str());
}

}  // namespace sys
