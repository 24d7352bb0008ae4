// The backup the engine keeps of an installer file before it replaces it.
//
// Names: the character after the first '.' of the file's own name becomes a
// generation digit, 0 first (STANDARD.VPA -> STANDARD.0PA, then STANDARD.1PA
// ... STANDARD.9PA); a name ending in '.' gets the digit appended; a name
// without a '.' has its last character replaced (DIALDIR -> DIALDI0). A '.'
// in a directory name never counts: the backup always lies beside the file.
//
// Keeping: the generations are tried in order. A free name takes the copy;
// a name that already holds the file's very bytes is the backup already (a
// rerun after an interrupted upgrade); a name that holds other bytes, or is
// not a plain file, is an earlier generation the user may still need and is
// never overwritten. A copy counts only once it has been read back equal to
// the file. When no backup can be kept, the caller leaves the file as it is.
#pragma once

#include <cstddef>
#include <string>

inline constexpr int backup_generations = 10;

enum class BackupOutcome {
  made,             // a new generation was written and read back equal
  already_kept,     // a generation already holds the file's bytes
  copy_failed,      // the copy could not be written (error: the system's code)
  copy_differs,     // the copy was written but does not read back equal
  all_names_taken,  // every generation holds other bytes
  name_too_long,    // the backup's name does not fit
};

struct BackupResult {
  BackupOutcome outcome = BackupOutcome::copy_failed;
  int error = 0;       // the system's error code of a failed copy
  std::string backup;  // the backup's name (the last one tried when none was kept)
};

[[nodiscard]] inline bool backup_kept(const BackupResult& r) {
  return r.outcome == BackupOutcome::made || r.outcome == BackupOutcome::already_kept;
}

// The name of generation `digit` (0..9) of `path`; false when it does not fit `size`.
[[nodiscard]] bool backup_name(const char* path, int digit, char* out, std::size_t size);

// Keeps a backup of the existing file `path` as described above.
[[nodiscard]] BackupResult keep_backup_copy(const char* path);

// Why no backup was kept, in English, for a program's messages.
[[nodiscard]] std::string backup_failure_text(const BackupResult& r);
