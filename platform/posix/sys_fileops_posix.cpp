// POSIX implementation of the installer's file services (see sys_fileops.h).
#include "platform/sys_fault.h"
#include "platform/sys_fileops.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>

#include "platform/posix/native_path.h"

namespace sys {
namespace {

// Read-only means the owner's write bit is clear, matching the Windows attribute; the group and
// other bits are not looked at.
bool is_read_only(const struct stat& st) {
  return (st.st_mode & S_IWUSR) == 0;
}

// Closes its descriptor on destruction unless close_checked has taken it; copying is deleted so
// that one descriptor is never closed twice.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  [[nodiscard]] int get() const { return fd_; }
  // The descriptor is taken first so the destructor cannot close it again; the result tells
  // whether close succeeded, which can reveal a late write error.
  [[nodiscard]] bool close_checked() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

// A zero-byte write or an error returns false, with errno as the failing write left it.
bool write_all(int fd, const char* data, ssize_t count) {
  while (count > 0) {
    const ssize_t n = ::write(fd, data, static_cast<size_t>(count));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    count -= n;
  }
  return true;
}

// 0, or the error code of the failing read or write.
int copy_contents(int in, int out) {
  // The buffer is 64 KiB on the stack; each read moves at most that many bytes.
  std::array<char, 64 * 1024> buffer;
  for (;;) {
    const ssize_t n = ::read(in, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return 0;
    // A write that stored nothing may leave errno at 0, so ENOSPC is reported in that case.
    if (!write_all(out, buffer.data(), n)) return errno != 0 ? errno : ENOSPC;
  }
}

}  // namespace

int copy_file(const char* source, const char* target) {
  const std::string from = native_path(source);
  const std::string to = native_path(target);
  struct stat source_status {};
  Descriptor in(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
  if (in.get() < 0) return errno;
  if (::fstat(in.get(), &source_status) != 0) return errno;
  // Only a regular file is copied; a directory, FIFO or device source gives EISDIR.
  if (!S_ISREG(source_status.st_mode)) return EISDIR;

  struct stat target_status {};
  // stat follows links, so a link to a writable regular file passes these checks and is written
  // through.
  if (::stat(to.c_str(), &target_status) == 0) {
    if (S_ISDIR(target_status.st_mode)) return EISDIR;
    if (!S_ISREG(target_status.st_mode) || is_read_only(target_status)) return EACCES;
    // Copying a file onto itself would truncate it before reading it.
    if (target_status.st_dev == source_status.st_dev && target_status.st_ino == source_status.st_ino)
      return EACCES;
  }

#if defined(VOK_TEST_SEAMS)
  if (fault_strikes(Fault::failed_copy)) return ENOSPC;
#endif
  // The target takes the source's permission bits, less the umask, only when it is created; an
  // existing target keeps its mode but is emptied.
  Descriptor out(::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, source_status.st_mode & 0777));
  if (out.get() < 0) return errno;
  // errno is cleared so that a failure setting no code can be recognised below.
  errno = 0;
  int error = copy_contents(in.get(), out.get());
  // A close error counts only when the copy itself succeeded, so the first error is the one
  // returned; EIO is used when close set no code.
  if (!out.close_checked() && error == 0) error = errno != 0 ? errno : EIO;
  // Any failure removes the partly written target, so no truncated copy is left.
  if (error != 0) ::unlink(to.c_str());
  return error;
}

bool create_directory(const char* path) {
  return ::mkdir(native_path(path).c_str(), 0777) == 0;
}

bool remove_directory(const char* path) {
  return ::rmdir(native_path(path).c_str()) == 0;
}

bool delete_file(const char* path) {
  const std::string p = native_path(path);
  struct stat st {};
  // lstat does not follow a link, so a link is removed rather than its target; a missing path, a
  // directory or a read-only file gives false without any unlink.
  if (::lstat(p.c_str(), &st) != 0 || S_ISDIR(st.st_mode) || is_read_only(st)) return false;
  return ::unlink(p.c_str()) == 0;
}

int delete_file_error(const char* path) {
  const std::string p = native_path(path);
  struct stat st {};
  if (::lstat(p.c_str(), &st) != 0) return errno;
  if (S_ISDIR(st.st_mode)) return EISDIR;
  if (is_read_only(st)) return EACCES;
  return ::unlink(p.c_str()) == 0 ? 0 : errno;
}

bool path_exists(const char* path) {
  struct stat st {};
  return ::stat(native_path(path).c_str(), &st) == 0;
}

bool is_directory(const char* path) {
  struct stat st {};
  return ::stat(native_path(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool set_read_only(const char* path, bool read_only) {
  const std::string p = native_path(path);
  struct stat st {};
  if (::stat(p.c_str(), &st) != 0) return false;
  // Setting read-only clears every write bit (0222), while clearing it adds only the owner's, so
  // group and other write access are not restored.
  const mode_t mode = read_only ? (st.st_mode & ~static_cast<mode_t>(0222)) : (st.st_mode | S_IWUSR);
  return ::chmod(p.c_str(), mode & 07777) == 0;
}

int open_file_read(const char* path) {
  return ::open(native_path(path).c_str(), O_RDONLY | O_CLOEXEC);
}

int create_file(const char* path, bool must_be_new) {
  // O_NOFOLLOW refuses a link at the name in both modes; O_EXCL makes any existing entry fail with
  // EEXIST, while O_TRUNC empties an existing file.
  const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | (must_be_new ? O_EXCL : O_TRUNC);
  return ::open(native_path(path).c_str(), flags, 0666);
}

int open_file_append(const char* path) {
  // With O_APPEND each write lands at the current end, even after another process has appended.
  return ::open(native_path(path).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0666);
}

long write_file(int fd, const void* data, unsigned count) {
  // One write call with no retry: a short count or -1 goes straight to the caller.
  return static_cast<long>(::write(fd, data, count));
}

int move_file(const char* source, const char* target) {
  return ::rename(native_path(source).c_str(), native_path(target).c_str()) == 0 ? 0 : errno;
}

std::FILE* open_text(const char* path, const char* mode) {
#if defined(VOK_TEST_SEAMS)
  // Only modes beginning with 'w' are affected; the file is created or emptied first, so it exists
  // as a real write open would leave it.
  if (mode[0] == 'w' && fault_strikes(Fault::failed_text_write)) {
    // Created, then handed out read-only: writes fail as they would on a full disk.
    std::FILE* created = std::fopen(native_path(path).c_str(), mode);
    if (created == nullptr) return nullptr;
    std::fclose(created);
    return std::fopen(native_path(path).c_str(), "r");
  }
#endif
  return std::fopen(native_path(path).c_str(), mode);
}

}  // namespace sys
