// Win32 implementation of the volume space query (see sys_volume_space.h).
#include "platform/sys_volume_space.h"

#include <windows.h>

#include <cctype>

namespace sys {

namespace {

// The characters of `path` that name its root: "C:\" (3) or "\\server\share\" (up to the
// fourth backslash); 0 when the path has no root of either kind.
std::size_t root_length(const std::string& path) {
  if (path.size() >= 3 && path[1] == ':' && path[2] == '\\') return 3;
  if (path.rfind("\\\\", 0) != 0) return 0;
  std::size_t separators = 2;
  for (std::size_t i = 2; i < path.size(); ++i)
    if (path[i] == '\\' && ++separators == 4) return i + 1;
  return path.size();
}

}  // namespace

bool volume_space(const char* path, VolumeSpace& out, int& error) {
  char full[MAX_PATH + 1];
  const DWORD full_length = GetFullPathNameA(path, sizeof full, full, nullptr);
  if (full_length == 0 || full_length > MAX_PATH) {
    error = full_length == 0 ? static_cast<int>(GetLastError()) : ERROR_FILENAME_EXCED_RANGE;
    return false;
  }
  std::string existing = full;
  const std::size_t root_end = root_length(existing);
  if (root_end == 0) {
    error = ERROR_BAD_PATHNAME;
    return false;
  }
  // Up to the nearest directory that exists, never above the root.
  while (GetFileAttributesA(existing.c_str()) == INVALID_FILE_ATTRIBUTES) {
    if (existing.size() <= root_end) {
      error = static_cast<int>(GetLastError());
      return false;
    }
    const std::size_t separator = existing.find_last_of('\\');
    existing.resize(separator < root_end ? root_end : separator);
  }
  char root[MAX_PATH + 1];
  if (!GetVolumePathNameA(existing.c_str(), root, sizeof root)) {
    error = static_cast<int>(GetLastError());
    return false;
  }
  ULARGE_INTEGER available{};
  if (!GetDiskFreeSpaceExA(root, &available, nullptr, nullptr)) {
    error = static_cast<int>(GetLastError());
    return false;
  }
  DWORD sectors_per_cluster = 0;
  DWORD bytes_per_sector = 0;
  DWORD free_clusters = 0;
  DWORD clusters = 0;
  std::uint64_t cluster = 4096;  // volumes over 2 TB may not say; the common unit
  if (GetDiskFreeSpaceA(root, &sectors_per_cluster, &bytes_per_sector, &free_clusters, &clusters))
    cluster = static_cast<std::uint64_t>(sectors_per_cluster) * bytes_per_sector;
  out.name = root;
  out.key = root;
  for (char& c : out.key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  out.free_bytes = available.QuadPart;
  out.cluster_bytes = cluster > 0 ? cluster : 1;
  return true;
}

}  // namespace sys
