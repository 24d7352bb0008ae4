// How much room a volume has, for the installer's check before it writes.
//
// A target directory need not exist yet: the volume is the one that holds
// its nearest existing ancestor (where it would be created). Files occupy
// whole clusters, so the cluster size comes along with the free space.
#pragma once

#include <cstdint>
#include <string>

namespace sys {

struct VolumeSpace {
  std::string key;                  // the same for every path on one volume
  std::string name;                 // the volume as the user knows it (Windows: "C:\"; POSIX: the path asked)
  std::uint64_t free_bytes = 0;     // free to this user
  std::uint64_t cluster_bytes = 0;  // allocation unit, at least 1
};

// The volume of `path`; false (with the system's error code) when it cannot
// be told, for example when no ancestor of `path` exists.
[[nodiscard]] bool volume_space(const char* path, VolumeSpace& out, int& error);

}  // namespace sys
