// The installation journal: every change a run makes to the file system, as
// it makes it, and the way back.
//
// Each helper that writes for the installation tells the journal: before it
// replaces or removes a file (before_change), after it has written one
// (file_written), made a folder (folder_created), removed a file
// (file_removed). The journal keeps the changes in order and writes each to
// the installation log as it is recorded: the log is its readable face.
//
// A run that must be able to undo itself (an unattended one) names a
// staging folder first. From then on, before a file that the run did not
// itself create is replaced or removed, a copy of it goes there, and
// roll_back() replays the changes backwards: files the run created are
// removed, files it replaced or removed are put back byte for byte from
// their copies, backups it made are removed, and the folders it created go
// when they are empty again. commit() ends a run that succeeded: the copies
// and the staging folder go. Without a staging folder the journal only
// records (an interactive run keeps what it installed, as it always has);
// its log then says what a later undo would need.
//
// The journal also keeps the installation's uninstall record
// (uninstall_record.h) once the run names it (start_record): every change
// recorded so far goes into it at once, and every later one as it is
// recorded, so that a run that is cut short leaves a record up to its last
// change. The record survives commit(); a rollback removes it (or puts an
// earlier installation's record back). Two kinds of entry are there for the
// record alone and undo nothing: the backups the engine kept, and the
// Start-menu folder.
//
// A file is known by its path, compared without regard to letter case and
// with "/" read as "\", as Windows names files.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "installer/imisc/uninstall_record.h"

enum class JournalChange {
  folder_created,
  file_created,    // new: the run made it (a member, a copy, a shortcut, a backup)
  file_replaced,   // existed before the run changed it
  file_removed,    // existed before the run removed it
  folder_removed,  // existed before the run removed it (empty)
  backup_made,     // the record only: `path` is the engine's backup of `original`
  program_folder,  // the record only: the Start-menu folder of the shortcuts
};

struct JournalEntry {
  JournalChange change = JournalChange::file_created;
  std::string path;
  std::uint64_t size = 0;  // of a file written: its size and CRC-32 now
  std::uint32_t crc = 0;
  std::string copy;             // the staged copy of the file as it was before the run (empty: none)
  bool existed_before = false;  // a file was there before the run first touched the path
  bool measured = false;        // size and crc were read back
  bool users_copy = false;      // made as a copy of the user's own file (UsersFileCopies)
  std::string original;         // backup_made: the file it is the backup of
};

struct RollbackResult {
  std::vector<std::string> not_restored;  // "path: reason", one per change that could not be undone
  [[nodiscard]] bool complete() const { return not_restored.empty(); }
};

class InstallJournal {
 public:
  // From now on keep a copy of each file before it is replaced or removed,
  // in `folder` (made on the first copy; it must not exist yet).
  void keep_copies_in(const char* folder);
  [[nodiscard]] bool keeps_copies() const { return !staging_.empty(); }

  // Before `path` is replaced or removed: when a file is there that this
  // run did not make, and copies are kept, it is copied to the staging
  // folder. False when that copy could not be made: the change could not be
  // undone, and the caller leaves the file alone.
  [[nodiscard]] bool before_change(const char* path);
  // Whether a file is at `path` as far as the journal knows: one that was
  // there when the run first touched the path (as before_change found) or
  // one the run wrote, and not removed since; false for a path the journal
  // has not seen.
  [[nodiscard]] bool holds_file(const char* path) const;

  // `path` has been written: its size and CRC-32 are read and recorded. It
  // was replaced when before_change found a file there; a path the journal
  // has not seen before counts as created.
  void file_written(const char* path);
  // The same, with the size and CRC-32 the writer checked as it wrote the
  // file (the engine's WrittenFile): recorded without reading the file back.
  void file_written(const char* path, std::uint64_t size, std::uint32_t crc);
  // `path` has been removed (after before_change).
  void file_removed(const char* path);
  void folder_created(const char* path);
  void folder_removed(const char* path);
  // For the uninstall record: the engine kept `original` as `backup` (the
  // backup itself is a file_written), and the Start-menu folder.
  void backup_made(const char* backup, const char* original);
  void program_folder(const char* path);

  // From now on the changes go into the uninstall record at `path` too,
  // those so far included, after the entries of an earlier record found
  // there. Returns 0 or the system's error code (the run goes on without a
  // record then). A second call while a record is kept does nothing.
  [[nodiscard]] int start_record(const char* path, const RecordHeader& header);
  [[nodiscard]] bool keeps_record() const { return record_.is_open(); }
  // The installation ran to its end (an interrupted one too): the record
  // gets its last line and is closed.
  void finish_record();

  [[nodiscard]] const std::vector<JournalEntry>& entries() const { return entries_; }
  // The bytes of the files the run wrote, each path counted once at its
  // last size.
  [[nodiscard]] std::uint64_t bytes_written() const;

  // Undoes every change, newest first, then removes the staging folder
  // (kept, with the copies not put back, when a change could not be
  // undone). The journal is empty afterwards.
  [[nodiscard]] RollbackResult roll_back();
  // The run succeeded: the copies and the staging folder go, and the
  // journal is empty.
  void commit();

 private:
  struct Known {
    bool existed_before = false;  // a file was there when the run first touched the path
    std::string copy;             // its staged copy
    bool present = false;         // a file is there now (existed, or written since; not removed)
  };
  Known& know(const char* path, bool probe);
  bool stage(Known& known, const char* path);
  // A written file's size and CRC-32, when its writer knows them.
  struct Measure {
    std::uint64_t size = 0;
    std::uint32_t crc = 0;
  };
  void record(JournalChange change, const char* path, const Known& known, const char* original = "",
              const Measure* measure = nullptr);
  void remove_staging();

  void drop_record();

  std::string staging_;
  UninstallRecordWriter record_;
  std::string record_path_;      // while or after a record is kept
  bool copying_users_files_ = false;
  friend class UsersFileCopies;
  bool staging_made_ = false;
  unsigned copies_made_ = 0;
  std::unordered_map<std::string, Known> known_;
  // The folders this run made (keys as known_'s): a file in one of them was
  // not there before the run.
  std::set<std::string, std::less<>> folders_made_;
  std::vector<JournalEntry> entries_;
};

// The program's journal.
InstallJournal& install_journal();

// While one lives, files the journal's helpers make are copies of the
// user's own files (carried over from an earlier installation, or an old
// option file under its new name): the uninstaller leaves them.
class UsersFileCopies {
 public:
  UsersFileCopies() { install_journal().copying_users_files_ = true; }
  ~UsersFileCopies() { install_journal().copying_users_files_ = false; }
  UsersFileCopies(const UsersFileCopies&) = delete;
  UsersFileCopies& operator=(const UsersFileCopies&) = delete;
};

// Size and CRC-32 of a file's bytes; false when it cannot be read whole.
[[nodiscard]] bool file_size_and_crc(const char* path, std::uint64_t& size, std::uint32_t& crc);
