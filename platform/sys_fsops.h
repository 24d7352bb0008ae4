// Volume, directory, time and attribute services of the extraction engine.
//
// The engine maps member names onto whatever file system it writes to, so it
// asks the platform a handful of questions: is this a FAT volume, does the
// file system accept this name, what kind of drive is this, and it gives
// written files their archived time and attributes. Windows answers them with
// the volume, drive and file-time services; POSIX answers with the nearest
// real equivalent, documented beside each implementation. Every call that can
// fail returns the operating system's error code (0 for success) so that the
// engine's messages can show it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/sys_file.h"

namespace sys {

// A file time in 100-nanosecond units since 1 January 1601 (the Windows
// FILETIME scale), used for both local and UTC times.
struct FileTime {
  std::int64_t ticks = 0;
};

// True when the volume holding `path` has a file system whose name begins
// with "FAT" (POSIX: a vfat or msdos mount).
[[nodiscard]] bool volume_is_fat(const char* path);

// False when the file system refuses `path` as a name (too long or invalid);
// a missing file is acceptable.
[[nodiscard]] bool name_is_acceptable(const char* path);

// name_is_acceptable and what is at the path, from one look where the system
// gives both (POSIX: one lstat). Where it does not (Windows), kind_known is
// false and path_kind says what is there.
struct NameLook {
  bool acceptable = true;
  bool kind_known = false;
  PathKind kind = PathKind::missing;
};
[[nodiscard]] NameLook look_at_name(const char* path);

// True when drive `n` (1 = A) is a removable drive. POSIX has no drives: false.
[[nodiscard]] bool drive_is_removable(int n);

// The current directory's full path into out (size bytes); false when it does not fit.
[[nodiscard]] bool current_directory(char* out, std::size_t size);

// Sets the volume label of `root` (for example "a:"); returns 0 or an error code.
[[nodiscard]] int set_volume_label(const char* root, const char* label);

// Creates one directory level; returns 0 or an error code.
[[nodiscard]] int make_directory(const char* path);

// Gives an existing file owner read and write permission (clears read-only).
[[nodiscard]] int make_owner_writable(const char* path);

// MS-DOS date and time (local time) to a local file time; returns 0 or an
// error code when the fields do not form a valid date and time.
[[nodiscard]] int dos_date_time_to_local(unsigned date, unsigned time, FileTime& out);

// A local file time to UTC; returns 0 or an error code.
[[nodiscard]] int local_to_utc(FileTime local, FileTime& out);

// Seconds that the engine's member-time comparison adds for the current
// time-zone state (Windows: the standard or daylight bias; the base bias is
// deliberately not part of it).
[[nodiscard]] long time_zone_extra_bias_seconds();

// Sets the last-write time of the existing file `path`, leaving its other
// times alone: 0 or an error code.
[[nodiscard]] int set_last_write_time(const char* path, const FileTime& time);

// Sets the last-write time of the file open for writing as fd, leaving its
// other times alone: 0 or an error code. The engine sets a member's time
// before it closes the file, so no second open is needed.
[[nodiscard]] int set_open_file_time(int fd, const FileTime& time);

// Applies MS-DOS attribute bits (read-only 1, hidden 2, system 4, archive
// 0x20); returns 0 or an error code. POSIX: read-only clears the write
// permissions; the other bits have no POSIX meaning and are ignored.
[[nodiscard]] int set_dos_attributes(const char* path, unsigned attributes);

// True where files carry POSIX permission bits (not on Windows, where the
// MS-DOS attributes above are all there is).
[[nodiscard]] bool unix_permissions_supported();

// The process's file-creation mask (POSIX umask); 0 on Windows.
[[nodiscard]] unsigned file_creation_mask();

// Sets the permission bits (0..0777) of the file open as fd; returns 0 or
// an error code. Windows: nothing is done and 0 is returned.
[[nodiscard]] int set_open_unix_permissions(int fd, unsigned mode);

}  // namespace sys
