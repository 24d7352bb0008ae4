// Low-level file services of the engine: status, unbuffered reads and writes.
//
// The engine reads archives through its own 2048-byte buffer and writes
// member data in whole runs, so it wants the operating system's descriptors
// directly, without stream buffering. The same interface is implemented on
// POSIX (platform/posix) and on the Windows C runtime (platform/win32).
#pragma once

#include <cstdint>
#include <utility>

namespace sys {

struct FileStatus {
  bool is_directory = false;
  bool is_executable = false;  // a program file (POSIX: any x bit; Windows: .exe/.com/.bat/.cmd)
  bool owner_writable = true;
  std::int64_t size = 0;
  std::int64_t mtime = 0;  // seconds since 1970, UTC
  unsigned mode = 0;       // POSIX-style permission bits (Windows: 0444 or 0666)
};

// False when the path does not exist or cannot be queried.
[[nodiscard]] bool file_status(const char* path, FileStatus& out);

// What a path names, without following a symbolic link in its last
// component: the engine never writes through a link or into a FIFO or device.
enum class PathKind {
  missing,    // nothing there (or not reachable)
  regular,    // a plain file
  directory,  // a directory
  link,       // a symbolic link (Windows: any reparse point), dangling or not
  other,      // a FIFO, device or socket
};
[[nodiscard]] PathKind path_kind(const char* path);

// True when path names the file open as fd (POSIX: the same device and inode;
// Windows: the same volume serial number and file index), whatever name or
// link leads to it.
[[nodiscard]] bool is_same_file(int fd, const char* path);

// Descriptor-level operations; -1 marks failure, as the C runtime does.
[[nodiscard]] int open_read(const char* path);
[[nodiscard]] int create_write(const char* path);  // create or truncate, binary
// Creates a file that must not exist yet (never through a link or over
// anything already there), binary: the engine's new output and temporary
// files. POSIX: with the permission bits `mode`, less the umask; Windows:
// mode is not used.
[[nodiscard]] int create_new_write(const char* path, unsigned mode = 0666);
[[nodiscard]] long read(int fd, void* buffer, unsigned count);
[[nodiscard]] long write(int fd, const void* buffer, unsigned count);
[[nodiscard]] std::int64_t seek(int fd, std::int64_t offset);  // from the start; new position or -1
void close(int fd);
[[nodiscard]] int stdout_fd();
void set_binary_mode(int fd);  // no line-end translation (Windows); nothing on POSIX

// Renames source over target in one step, replacing a file of that name
// (POSIX rename; Windows MoveFileEx with MOVEFILE_REPLACE_EXISTING, which
// also replaces a file another name links to by that name only). Returns 0
// or the operating system's error code.
[[nodiscard]] int replace_file(const char* source, const char* target);

// Removes a file; returns 0 or the error code. Safe in a signal handler on
// POSIX (unlink).
int remove_file(const char* path);

// The identity of a file: the same for every name that leads to it (hard
// links, 8.3 short names, other letter case on Windows).
struct FileId {
  std::uint64_t volume = 0;  // POSIX: device; Windows: volume serial number
  std::uint64_t index = 0;   // POSIX: inode; Windows: file index
  friend bool operator==(const FileId&, const FileId&) = default;
};
// False when path names no file that can be queried.
[[nodiscard]] bool file_id(const char* path, FileId& out);
// The same for the file open as fd.
[[nodiscard]] bool file_id_of(int fd, FileId& out);

// Owner of one descriptor: closed on every path.
class FileHandle {
 public:
  FileHandle() = default;
  explicit FileHandle(int fd) : fd_(fd) {}
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  FileHandle(FileHandle&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  FileHandle& operator=(FileHandle&& other) noexcept {
    if (this != &other) reset(std::exchange(other.fd_, -1));
    return *this;
  }
  ~FileHandle() { reset(); }

  [[nodiscard]] int get() const { return fd_; }
  [[nodiscard]] bool valid() const { return fd_ >= 0; }
  void reset(int fd = -1) {
    if (fd_ >= 0) close(fd_);
    fd_ = fd;
  }
  [[nodiscard]] int release() { return std::exchange(fd_, -1); }

 private:
  int fd_ = -1;
};

}  // namespace sys
