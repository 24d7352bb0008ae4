// POSIX implementation of the engine's low-level file services.
#include "platform/sys_fault.h"
#include "platform/sys_file.h"
#include "platform/sys_fsops.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace sys {

// stat follows symbolic links, so a link reports its target's status; on any stat failure false is
// returned before out is touched.
bool file_status(const char* path, FileStatus& out) {
  struct stat st {};
  if (::stat(path, &st) != 0) return false;
  out.is_directory = S_ISDIR(st.st_mode);
  // A directory's search permission uses the same x bits, so directories are kept out of
  // is_executable.
  out.is_executable = !out.is_directory && (st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0;
  out.owner_writable = (st.st_mode & S_IWUSR) != 0;
  out.size = static_cast<std::int64_t>(st.st_size);
  out.mtime = static_cast<std::int64_t>(st.st_mtime);
  // Only the permission, set-id and sticky bits (07777) are kept; the file-type bits are masked
  // off.
  out.mode = static_cast<unsigned>(st.st_mode & 07777);
  return true;
}

// One lstat answers both what is at a path and whether the file system
// takes its name (see name_is_acceptable in sys_fsops.h).
NameLook look_at_name(const char* path) {
  struct stat st {};
  NameLook look;
  look.kind_known = true;
  if (::lstat(path, &st) != 0) {
    // A failed lstat leaves kind as missing; only a name-too-long, invalid-argument or
    // illegal-byte error marks the name unacceptable, so a plain missing file (ENOENT) stays
    // acceptable.
    look.acceptable = errno != ENAMETOOLONG && errno != EINVAL && errno != EILSEQ;
    return look;
  }
  // lstat does not follow a link in the last component, so a link is reported as link even when it
  // dangles; FIFOs, devices and sockets fall to other.
  look.kind = S_ISLNK(st.st_mode)   ? PathKind::link
              : S_ISDIR(st.st_mode) ? PathKind::directory
              : S_ISREG(st.st_mode) ? PathKind::regular
                                    : PathKind::other;
  return look;
}

PathKind path_kind(const char* path) {
  return look_at_name(path).kind;
}

// fstat describes the open file and stat follows links, so any name or link leading to the same
// device and inode matches; a failure of either call gives false.
bool is_same_file(int fd, const char* path) {
  struct stat open_file {};
  struct stat named {};
  if (::fstat(fd, &open_file) != 0 || ::stat(path, &named) != 0) return false;
  return open_file.st_dev == named.st_dev && open_file.st_ino == named.st_ino;
}

int open_read(const char* path) {
  return ::open(path, O_RDONLY | O_CLOEXEC);
}

namespace {

// Both creations share the test seam's failed create.
int open_created(const char* path, int flags, mode_t mode) {
#if defined(VOK_TEST_SEAMS)
  if (fault_strikes(Fault::failed_create)) {
    errno = ENOSPC;
    return -1;
  }
#endif
  // O_CLOEXEC keeps the descriptor out of programs started with exec; the caller's flags choose
  // between emptying and refusing an existing file.
  return ::open(path, O_WRONLY | O_CREAT | O_CLOEXEC | flags, mode);
}

}  // namespace

int create_write(const char* path) {
  return open_created(path, O_TRUNC, 0666);
}

int create_new_write(const char* path, unsigned mode) {
  // O_EXCL with O_CREAT fails with EEXIST when anything is at the name, and O_NOFOLLOW also
  // refuses a link there; only the 0777 bits are passed, and the umask still applies.
  return open_created(path, O_EXCL | O_NOFOLLOW, static_cast<mode_t>(mode & 0777));
}

int replace_file(const char* source, const char* target) {
  // errno is read right after rename, before another call can change it.
  return ::rename(source, target) == 0 ? 0 : errno;
}

int remove_file(const char* path) {
  return ::unlink(path) == 0 ? 0 : errno;
}

bool file_id(const char* path, FileId& out) {
  struct stat st {};
  if (::stat(path, &st) != 0) return false;
  out.volume = static_cast<std::uint64_t>(st.st_dev);
  out.index = static_cast<std::uint64_t>(st.st_ino);
  return true;
}

bool file_id_of(int fd, FileId& out) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return false;
  out.volume = static_cast<std::uint64_t>(st.st_dev);
  out.index = static_cast<std::uint64_t>(st.st_ino);
  return true;
}

// A read interrupted by a signal is retried; the result is the byte count, 0 at end of file, or
// -1.
long read(int fd, void* buffer, unsigned count) {
  ssize_t n;
  do {
    n = ::read(fd, buffer, count);
  } while (n < 0 && errno == EINTR);
  return static_cast<long>(n);
}

long write(int fd, const void* buffer, unsigned count) {
  // A short write is reported as such: the caller decides (disk full?).
#if defined(VOK_TEST_SEAMS)
  if (count > 0 && (count = fault_write_allowance(count)) == 0) errno = ENOSPC;
#endif
  const char* p = static_cast<const char*>(buffer);
  unsigned done = 0;
  // Writes until all count bytes are out, retrying interruptions; an error or a zero-byte write
  // ends the loop, so the result can fall short, for example 100 of 4096 bytes on a full disk.
  while (done < count) {
    ssize_t n = ::write(fd, p + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<unsigned>(n);
  }
  return static_cast<long>(done);
}

std::int64_t seek(int fd, std::int64_t offset) {
  // Positions from the start of the file; lseek's -1 on failure passes through unchanged.
  return static_cast<std::int64_t>(::lseek(fd, static_cast<off_t>(offset), SEEK_SET));
}

void close(int fd) {
  ::close(fd);
}

int stdout_fd() {
  return STDOUT_FILENO;
}

// POSIX does no line-end translation, so there is nothing to set.
void set_binary_mode(int) {}

}  // namespace sys
