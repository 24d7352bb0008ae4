// Win32 implementation of the installer's file services (see sys_fileops.h).
#include "platform/sys_fault.h"
#include "platform/sys_fileops.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

namespace sys {

// Returns 0 on success or the Win32 error code. A target that does not exist yet gives
// INVALID_FILE_ATTRIBUTES and goes straight on to the copy. In test builds, a striking failed_copy
// fault reports ERROR_DISK_FULL before any byte is copied.
int copy_file(const char* source, const char* target) {
  // Windows' CopyFileA refuses to replace a read-only file (ERROR_ACCESS_DENIED);
  // Wine running as root replaces it. Refuse first, so both behave as Windows.
  const DWORD target_attributes = GetFileAttributesA(target);
  if (target_attributes != INVALID_FILE_ATTRIBUTES && (target_attributes & FILE_ATTRIBUTE_READONLY) != 0)
    return ERROR_ACCESS_DENIED;
#if defined(VOK_TEST_SEAMS)
  if (fault_strikes(Fault::failed_copy)) return ERROR_DISK_FULL;
#endif
  // With FALSE as the third argument, CopyFileA overwrites an existing writable target instead of
  // failing.
  return CopyFileA(source, target, FALSE) ? 0 : static_cast<int>(GetLastError());
}

bool create_directory(const char* path) {
  return CreateDirectoryA(path, nullptr) != 0;
}

bool remove_directory(const char* path) {
  return RemoveDirectoryA(path) != 0;
}

bool delete_file(const char* path) {
  return DeleteFileA(path) != 0;
}

// Does the same as delete_file but keeps the reason: 0 on success, otherwise GetLastError's code
// for the caller to report.
int delete_file_error(const char* path) {
  return DeleteFileA(path) != 0 ? 0 : static_cast<int>(GetLastError());
}

bool path_exists(const char* path) {
  return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
}

bool is_directory(const char* path) {
  const DWORD attributes = GetFileAttributesA(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool set_read_only(const char* path, bool read_only) {
  DWORD attributes = GetFileAttributesA(path);
  // A path whose attributes cannot be read is reported as failure without any attempt to set them.
  if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  attributes = read_only ? (attributes | FILE_ATTRIBUTE_READONLY) : (attributes & ~FILE_ATTRIBUTE_READONLY);
  // Clearing the flag on a file whose only attribute was read-only (0x1) leaves 0, so
  // FILE_ATTRIBUTE_NORMAL is passed instead, which is the form SetFileAttributesA takes for "no
  // attributes".
  if (attributes == 0) attributes = FILE_ATTRIBUTE_NORMAL;
  return SetFileAttributesA(path, attributes) != 0;
}

int open_file_read(const char* path) {
  // _O_BINARY keeps the CRT from translating CR/LF, so bytes are read exactly as stored.
  return _open(path, _O_RDONLY | _O_BINARY);
}

int create_file(const char* path, bool must_be_new) {
  // With must_be_new, _O_EXCL makes the open fail on an existing file. Otherwise an existing file
  // is truncated. _S_IWRITE keeps a newly created file from being read-only.
  const int flags = _O_WRONLY | _O_CREAT | _O_BINARY | (must_be_new ? _O_EXCL : _O_TRUNC);
  return _open(path, flags, _S_IREAD | _S_IWRITE);
}

int open_file_append(const char* path) {
  return _open(path, _O_WRONLY | _O_CREAT | _O_APPEND | _O_BINARY, _S_IREAD | _S_IWRITE);
}

long write_file(int fd, const void* data, unsigned count) {
  return _write(fd, data, count);
}

int move_file(const char* source, const char* target) {
  // MOVEFILE_REPLACE_EXISTING lets the move overwrite an existing target. The result is 0 or the
  // Win32 error code, as with copy_file.
  return MoveFileExA(source, target, MOVEFILE_REPLACE_EXISTING) ? 0 : static_cast<int>(GetLastError());
}

std::FILE* open_text(const char* path, const char* mode) {
#if defined(VOK_TEST_SEAMS)
  // The fault only applies to write modes, so readers in the same test still open files normally.
  if (mode[0] == 'w' && fault_strikes(Fault::failed_text_write)) {
    // Created, then handed out read-only: writes fail as they would on a full disk.
    std::FILE* created = std::fopen(path, mode);
    if (created == nullptr) return nullptr;
    std::fclose(created);
    return std::fopen(path, "r");
  }
#endif
  return std::fopen(path, mode);
}

}  // namespace sys
