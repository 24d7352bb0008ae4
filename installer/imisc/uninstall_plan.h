// What the uninstaller removes, and what stays: decided from the uninstall
// record (uninstall_record.h) and the files as they are now.
//
// The record lists every change of every installation into the
// destination, in order; a path may appear several times (made, then
// written over by a later member or a later installation). What counts for
// a path is where it came from, given by its first entry (made by an
// installation, a copy of the user's own file, or there before), and what
// the installation left in it, given by its last entry that read the file
// back (size and CRC-32). A file goes only when an installation made it
// and it still holds exactly those bytes. Everything else stays and is
// reported with its reason:
//
//   - a file the user changed since (other size or CRC);
//   - a file that was there before the installation (an earlier
//     installation updated in place, the user's own data);
//   - a file the installation made as a copy of the user's own (carried
//     over from an earlier installation, an old option file under its new
//     name): the user's data, whoever made the copy;
//   - a backup the engine kept of a file it replaced, unless it is put back;
//   - a file that could not be read back when it was installed;
//   - anything in a folder the installation made that the record does not
//     name (the user's logs, downloads, scripts).
//
// Shortcuts in the Start-menu folder are the installation's pointers to
// itself: they go when they match the record even where an earlier
// installation had made them first. Folders the installation made go when
// they are empty, deepest first; the Start-menu folder too.
//
// Left out on purpose: putting back files an installation removed (an
// interactive installation keeps no copies of them), and any file outside
// the record, wherever it is.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "installer/imisc/uninstall_record.h"

enum class FileOrigin {
  made,          // an installation made it (or it is a shortcut of the Start-menu folder)
  users_copy,    // an installation made it as a copy of the user's own file
  there_before,  // it was there before the installation wrote over it
};

// One path as the record gives it, all its entries taken together.
struct RecordedFile {
  std::string path;
  FileOrigin origin = FileOrigin::made;
  bool measured = false;  // the last write was read back: size and crc hold
  std::uint64_t size = 0;
  std::uint32_t crc = 0;
  bool backup = false;           // the engine's backup of another file
  bool removed_by_run = false;   // the last entry removed it
};

// The file as it is now.
struct FileNow {
  bool exists = false;
  bool readable = false;  // size and crc hold
  std::uint64_t size = 0;
  std::uint32_t crc = 0;
};

enum class FileVerdict {
  remove,        // made by an installation, unchanged
  changed,       // made by an installation, changed since: stays
  there_before,  // stays
  users_copy,    // stays
  backup,        // stays
  unverifiable,  // made by an installation, but never read back (or unreadable now): stays
  gone,          // not there: nothing to do
};

[[nodiscard]] FileVerdict decide_file(const RecordedFile& file, const FileNow& now);
[[nodiscard]] const char* file_verdict_name(FileVerdict verdict);

struct BackupToRestore {
  std::string backup;    // the copy the engine kept
  std::string original;  // the name it goes back to
};

struct UninstallPlan {
  std::vector<RecordedFile> files;        // in the order they first appear
  std::vector<std::string> folders;       // made by an installation, and the Start-menu folders; deepest first
  std::vector<BackupToRestore> backups;   // the earliest backup of each file
  std::vector<std::string> last_files;    // the uninstaller's own files, removed last, apart from the rest
};

// The plan for a record. `last_files` are left out of the files and kept
// apart (UNINSTAL.EXE and UNINSTAL.DAT: a running program cannot delete
// itself, and the record is read to the end).
[[nodiscard]] UninstallPlan plan_uninstall(const UninstallRecord& record, const std::vector<std::string>& last_files);

enum class LeftReason {
  changed,         // changed since the installation
  there_before,    // there before the installation
  users_copy,      // a copy of the user's own file
  backup,          // a backup of an earlier file, not put back
  unverifiable,    // could not be checked
  not_installed,   // in a folder of the installation, not made by it
  cannot_remove,   // should have gone, but the system refused (`error`)
  cannot_restore,  // a backup that could not be put back (`error`)
};

struct LeftBehind {
  std::string path;
  LeftReason reason = LeftReason::changed;
  int error = 0;
};

struct UninstallOutcome {
  std::vector<std::string> removed;   // files and folders removed
  std::vector<std::string> restored;  // files put back from their backups
  std::vector<LeftBehind> left;       // what stays, and why
  // Something should have gone (or come back) and did not.
  [[nodiscard]] bool failed() const;
};

// Puts each backup of the plan back under its file's name, replacing what
// the installation wrote there.
void restore_backups(const UninstallPlan& plan, UninstallOutcome& outcome);

// Removes every file whose verdict is `remove`; the others are listed with
// their reasons.
void remove_files(const UninstallPlan& plan, UninstallOutcome& outcome);

// Removes the plan's folders that are empty, deepest first. A folder that
// stays has its entries listed that the record does not name (the
// uninstaller's own files and the plan's folders aside); a folder that
// holds nothing else is left without a word, for the last step.
void remove_folders(const UninstallPlan& plan, UninstallOutcome& outcome);

// Size and CRC-32 of the file now.
[[nodiscard]] FileNow file_now(const char* path);
