// POSIX implementation of the volume space query (see sys_volume_space.h).
#include "platform/sys_volume_space.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <cerrno>

#include "platform/posix/native_path.h"

namespace sys {

bool volume_space(const char* path, VolumeSpace& out, int& error) {
  std::string existing = native_path(path);
  struct stat st {};
  // Walks up until a path exists, so a path not yet made is measured on its nearest existing
  // parent; for example /a/b/new is tried as /a/b, then /a.
  while (::stat(existing.c_str(), &st) != 0) {
    const std::size_t slash = existing.find_last_of('/');
    // A relative name with no slash falls back to the current directory.
    if (slash == std::string::npos) {
      existing = ".";
    } else if (slash == 0) {
      existing = "/";
    } else {
      existing.resize(slash);
    }
    if (existing == "." || existing == "/") {
      if (::stat(existing.c_str(), &st) != 0) {
        error = errno;
        return false;
      }
      break;
    }
  }
  struct statvfs vfs {};
  if (::statvfs(existing.c_str(), &vfs) != 0) {
    error = errno;
    return false;
  }
  // The device number identifies the volume, so two paths on one file system get the same key.
  out.key = std::to_string(static_cast<unsigned long long>(st.st_dev));
  out.name = existing;
  // f_bavail counts the blocks open to unprivileged users, in units of f_frsize; cluster_bytes is
  // kept at 1 or more.
  out.free_bytes = static_cast<std::uint64_t>(vfs.f_bavail) * vfs.f_frsize;
  out.cluster_bytes = vfs.f_frsize > 0 ? vfs.f_frsize : 1;
  return true;
}

}  // namespace sys
