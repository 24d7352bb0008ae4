// State of name mapping and directory creation (mapname, checkdir), one sub-record of EngineState.
#pragma once

#include <array>
#include <cstddef>

#include "platform/sys_file.h"

// Longest output path in characters; a longer one is refused, never cut.
inline constexpr unsigned path_limit = 260;

// The extraction root: at most path_limit - 2 characters (one for its "/",
// one for a name), a "." for a bare drive, the "/" and the terminator.
inline constexpr std::size_t extract_root_capacity = path_limit + 3;

// A member's path under construction: the root and twice the stored name
// (the 8.3 form and the safe renaming can each add a character per
// component), with room to spare. Fixed, so that no member costs an
// allocation and no failure has anything to release.
inline constexpr std::size_t path_build_capacity = extract_root_capacity + 2 * path_limit + 16;

struct NameState {
  std::array<char, extract_root_capacity> extract_root{};  // -d directory ending in "/" ("C:./" for a bare
                                                            // "C:"); set by checkdir_set_root, forgotten
                                                            // by checkdir_end
  int extract_root_length = 0;                              // characters of extract_root; 0 when there is none
  std::array<char, path_build_capacity> name_path{};  // output path from the stored names (acceptance
                                                      // test, limits)
  char* name_path_end = nullptr;                      // its terminating zero
  std::array<char, path_build_capacity> disk_path{};  // the same path as used on disk (stored or 8.3 components)
  char* disk_path_end = nullptr;                      // its terminating zero
  // The directories this run has created or found to be real directories,
  // the last member's chain of them: their name_path and disk_path, each
  // ending in "/". A member whose directory components run along it again
  // has them without a look at the disk. Forgotten when the root changes.
  std::array<char, path_build_capacity> known_name{};
  std::size_t known_name_length = 0;
  std::array<char, path_build_capacity> known_disk{};
  std::size_t known_disk_length = 0;
  bool on_known_chain = false;  // every component of the current member so far was on it
  int made_directory = 0;                             // a directory was created for the current member
  // What the look at the member's whole path (its name's acceptance) found
  // there, when that path is the disk path: the member loop's decision needs
  // no second look.
  bool output_kind_known = false;
  sys::PathKind output_kind = sys::PathKind::missing;
  int stored_name_length = 0;                         // strlen(member_name) when mapname started
  int label_drive = 0;                                // drive whose label is set, 1 = a
  int name_made_safe = 0;  // mapname dropped or renamed unsafe parts of the current name
};
