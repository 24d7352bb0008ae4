// Whether the files of an installation fit on their volumes, asked before
// anything is written.
//
// A full disk found by failing leaves a half-installed product behind, so
// the worker adds up what each target volume is to take (every file's size
// rounded up to the volume's cluster, since a file occupies whole clusters)
// and compares it with the volume's free space. Files that an installation
// replaces are counted in full: the new file is written beside the old one
// before it takes its name, so both exist for a moment.
//
// The volume query is a parameter so that the tests can give volumes of any
// size; the worker passes the platform's.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/sys_volume_space.h"

struct SpaceDemand {
  std::string directory;  // where the file goes (need not exist yet)
  std::uint64_t bytes;    // its size
};

enum class SpaceVerdict {
  fits,
  short_of_space,  // `volume`, `needed` and `free` say where and by how much
  unknown_volume,  // `volume` names the directory, `error` the system's code
};

struct SpaceCheck {
  SpaceVerdict verdict = SpaceVerdict::fits;
  std::string volume;
  std::uint64_t needed = 0;
  std::uint64_t free = 0;
  int error = 0;
};

using VolumeQuery = bool (*)(const char* path, sys::VolumeSpace& out, int& error);

// The first volume (in the order of the demands) that cannot take its files.
[[nodiscard]] SpaceCheck check_space(const std::vector<SpaceDemand>& demands,
                                     VolumeQuery query = sys::volume_space);

// A byte count as a person reads it: "512 bytes", "17 KB", "3.4 MB", "1.2 GB" (units of 1024).
[[nodiscard]] std::string size_text(std::uint64_t bytes);
