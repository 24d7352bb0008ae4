// Win32 implementation of the volume space query (see sys_volume_space.h).
#include "platform/sys_volume_space.h"

#include <windows.h>

#include <cctype>

namespace sys {

bool volume_space(const char* path, VolumeSpace& out, int& error) {
  std::string existing = path;
  while (GetFileAttributesA(existing.c_str()) == INVALID_FILE_ATTRIBUTES) {
    const std::size_t separator = existing.find_last_of("\\/");
    if (separator == std::string::npos || separator == 0) {
      error = static_cast<int>(GetLastError());
      return false;
    }
    // "C:\x" has the root "C:\", which must keep its backslash.
    existing.resize(separator == 2 && existing[1] == ':' ? 3 : separator);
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
