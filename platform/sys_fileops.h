// File and directory services of the installer's file helpers.
//
// Paths are the installer's: backslash-separated, at most 259 characters.
// On Windows they go to the ANSI Win32 calls unchanged. On POSIX every
// backslash is read as a slash before the system sees the path, so the same
// installer code runs (and is tested) natively; a name containing a real
// backslash cannot be reached there.
//
// The POSIX side keeps Windows' treatment of read-only files (a file without
// its owner's write permission): it is neither replaced by a copy nor
// deleted, even when the process could (as root). That keeps the two builds'
// results the same.
#pragma once

#include <cstdio>

namespace sys {

// Copies `source` over `target`, replacing an existing writable file (the
// engine's backup copies and the installer's copies alike). Returns 0, or
// the operating system's error code: a read-only target, or the source
// itself, is refused with the access-denied code; a partly written target is
// removed.
[[nodiscard]] int copy_file(const char* source, const char* target);

// True when both files can be read and hold the same bytes.
[[nodiscard]] bool same_contents(const char* first, const char* second);

// One directory level; false when it exists already or cannot be made.
[[nodiscard]] bool create_directory(const char* path);

// Only an empty directory is removed.
[[nodiscard]] bool remove_directory(const char* path);

// False for a missing or read-only file.
[[nodiscard]] bool delete_file(const char* path);
// The same, giving 0 or the operating system's error code (a read-only file:
// the access-denied code).
[[nodiscard]] int delete_file_error(const char* path);

[[nodiscard]] bool path_exists(const char* path);
[[nodiscard]] bool is_directory(const char* path);

// Sets or clears the read-only attribute (POSIX: the write permission bits).
[[nodiscard]] bool set_read_only(const char* path, bool read_only);

// Descriptors for the installer's paths, to use with sys_file.h's read,
// write, close and FileHandle: a file opened for reading, or created for
// writing in binary (emptied when it exists; with `must_be_new`, refused
// with EEXIST when anything is there). -1 and errno on failure.
[[nodiscard]] int open_file_read(const char* path);
[[nodiscard]] int create_file(const char* path, bool must_be_new);
// Opened for writing at its end, made when missing (a log that two
// processes write in turn).
[[nodiscard]] int open_file_append(const char* path);

// Writes to a descriptor of create_file: the number of bytes written, or
// -1. Not the engine's write: the test seams' full disk leaves it alone, so
// that the installation's log goes on while the engine's files fail.
[[nodiscard]] long write_file(int fd, const void* data, unsigned count);

// Renames `source` to `target`, replacing a file there, on one volume.
// Returns 0 or the error code (another volume: the system's "not same
// device" code; the caller copies instead).
[[nodiscard]] int move_file(const char* source, const char* target);

// fopen in text mode ("r", "w"): line ends are CR LF on Windows and LF on
// POSIX, each read back as one '\n'.
[[nodiscard]] std::FILE* open_text(const char* path, const char* mode);

// Test programs can make the streams opened for writing take no data
// (Fault::failed_text_write, platform/sys_fault.h): every write fails and
// sets the stream's error flag, as on a full disk.

}  // namespace sys
