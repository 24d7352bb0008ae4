// Windows implementation of the engine's low-level file services, on the C
// runtime's descriptors (binary mode throughout).
#include "platform/sys_fault.h"
#include "platform/sys_file.h"
#include "platform/sys_fsops.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/win32/wide_path.h"

namespace sys {

namespace {
// A file's identity through its handle: the volume's serial number and the
// file's id, as the file system gives them (FileIdInfo, Windows 8 on),
// else the older query's. The older one also asks for the volume's own
// information, which under Wine is a round trip to its mount manager per
// file. All identities of one system come from the same query.
bool identity_of(HANDLE handle, FileId& out) {
  FILE_ID_INFO id{};
  if (GetFileInformationByHandleEx(handle, FileIdInfo, &id, sizeof id) != 0) {
    std::uint64_t low = 0;
    std::uint64_t high = 0;
    std::memcpy(&low, id.FileId.Identifier, sizeof low);
    std::memcpy(&high, id.FileId.Identifier + sizeof low, sizeof high);
    out.volume = id.VolumeSerialNumber;
    // NTFS ids fit the low half; a 128-bit one (ReFS) is folded in.
    out.index = low ^ (high * 0x9E3779B97F4A7C15u);
    return true;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileInformationByHandle(handle, &info) == 0) return false;
  out.volume = info.dwVolumeSerialNumber;
  out.index = (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
  return true;
}

bool has_program_suffix(const char* path) {
  const char* dot = std::strrchr(path, '.');
  if (dot == nullptr) return false;
  return _stricmp(dot, ".exe") == 0 || _stricmp(dot, ".com") == 0 || _stricmp(dot, ".bat") == 0 ||
         _stricmp(dot, ".cmd") == 0;
}
}  // namespace

bool file_status(const char* path, FileStatus& out) {
  struct _stat64 st {};
  const WidePath wide(path);
  if ((wide.utf8() ? _wstat64(wide.get(), &st) : _stat64(path, &st)) != 0) return false;
  out.is_directory = (st.st_mode & _S_IFDIR) != 0;
  out.is_executable = !out.is_directory && has_program_suffix(path);
  out.owner_writable = (st.st_mode & _S_IWRITE) != 0;
  out.size = static_cast<std::int64_t>(st.st_size);
  out.mtime = static_cast<std::int64_t>(st.st_mtime);
  out.mode = out.owner_writable ? 0666u : 0444u;
  return true;
}

// The same attribute query as the look at a name (missing when it fails).
PathKind path_kind(const char* path) {
  return look_at_name(path).kind;
}

bool is_same_file(int fd, const char* path) {
  const auto open_handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  if (open_handle == INVALID_HANDLE_VALUE) return false;
  FileId open_file;
  if (!identity_of(open_handle, open_file)) return false;
  // No access rights needed for the information; directories open only with
  // backup semantics.
  constexpr DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  const WidePath wide(path);
  HANDLE named_handle =
      wide.utf8()
          ? CreateFileW(wide.get(), 0, share, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr)
          : CreateFileA(path, 0, share, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (named_handle == INVALID_HANDLE_VALUE) return false;
  FileId named;
  const bool known = identity_of(named_handle, named);
  CloseHandle(named_handle);
  return known && named == open_file;
}

int open_read(const char* path) {
  const WidePath wide(path);
  return wide.utf8() ? _wopen(wide.get(), _O_RDONLY | _O_BINARY) : _open(path, _O_RDONLY | _O_BINARY);
}

namespace {

#if defined(VOK_TEST_SEAMS)
// Test programs: VOK_SLOW_CREATE_MS=N makes each file creation take N
// milliseconds longer, so that a run lasts long enough to be cancelled or
// killed halfway.
DWORD slow_create_ms() {
  static const DWORD ms = [] {
    char value[16];
    const DWORD length = GetEnvironmentVariableA("VOK_SLOW_CREATE_MS", value, sizeof value);
    return length > 0 && length < sizeof value ? static_cast<DWORD>(std::atoi(value)) : DWORD{0};
  }();
  return ms;
}
#endif

// Both creations share the test seams.
int open_created(const char* path, int flags) {
#if defined(VOK_TEST_SEAMS)
  if (const DWORD ms = slow_create_ms(); ms > 0) Sleep(ms);
  if (fault_strikes(Fault::failed_create)) {
    errno = ENOSPC;
    return -1;
  }
#endif
  flags |= _O_WRONLY | _O_CREAT | _O_BINARY;
  const WidePath wide(path);
  return wide.utf8() ? _wopen(wide.get(), flags, _S_IREAD | _S_IWRITE)
                     : _open(path, flags, _S_IREAD | _S_IWRITE);
}

}  // namespace

int create_write(const char* path) {
  return open_created(path, _O_TRUNC);
}

int create_new_write(const char* path, unsigned) {
  return open_created(path, _O_EXCL);
}

int replace_file(const char* source, const char* target) {
  // Both names through their wide form: each is converted by its own
  // encoding (UTF-8 or the ANSI code page), as creation converted it.
  const WidePath wide_source(source);
  const WidePath wide_target(target);
  if (MoveFileExW(wide_source.get(), wide_target.get(), MOVEFILE_REPLACE_EXISTING)) return 0;
  return static_cast<int>(GetLastError());
}

int remove_file(const char* path) {
  const WidePath wide(path);
  return DeleteFileW(wide.get()) ? 0 : static_cast<int>(GetLastError());
}

bool file_id(const char* path, FileId& out) {
  constexpr DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  const WidePath wide(path);
  HANDLE handle =
      CreateFileW(wide.get(), 0, share, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  const bool known = identity_of(handle, out);
  CloseHandle(handle);
  return known;
}

bool file_id_of(int fd, FileId& out) {
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  return handle != INVALID_HANDLE_VALUE && identity_of(handle, out);
}

long read(int fd, void* buffer, unsigned count) {
  return _read(fd, buffer, count);
}

long write(int fd, const void* buffer, unsigned count) {
#if defined(VOK_TEST_SEAMS)
  if (count > 0 && (count = fault_write_allowance(count)) == 0) errno = ENOSPC;
#endif
  const char* p = static_cast<const char*>(buffer);
  unsigned done = 0;
  while (done < count) {
    int n = _write(fd, p + done, count - done);
    if (n <= 0) break;
    done += static_cast<unsigned>(n);
  }
  return static_cast<long>(done);
}

std::int64_t seek(int fd, std::int64_t offset) {
  return _lseeki64(fd, offset, SEEK_SET);
}

void close(int fd) {
  _close(fd);
}

int stdout_fd() {
  return _fileno(stdout);
}

void set_binary_mode(int fd) {
  _setmode(fd, _O_BINARY);
}

}  // namespace sys
