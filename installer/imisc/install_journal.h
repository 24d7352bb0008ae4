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
// A file is known by its path, compared without regard to letter case and
// with "/" read as "\", as Windows names files.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

enum class JournalChange {
  folder_created,
  file_created,    // new: the run made it (a member, a copy, a shortcut, a backup)
  file_replaced,   // existed before the run changed it
  file_removed,    // existed before the run removed it
  folder_removed,  // existed before the run removed it (empty)
};

struct JournalEntry {
  JournalChange change = JournalChange::file_created;
  std::string path;
  std::uint64_t size = 0;  // of a file written: its size and CRC-32 now
  std::uint32_t crc = 0;
  std::string copy;             // the staged copy of the file as it was before the run (empty: none)
  bool existed_before = false;  // a file was there before the run first touched the path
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

  // `path` has been written: its size and CRC-32 are read and recorded. It
  // was replaced when before_change found a file there; a path the journal
  // has not seen before counts as created.
  void file_written(const char* path);
  // `path` has been removed (after before_change).
  void file_removed(const char* path);
  void folder_created(const char* path);
  void folder_removed(const char* path);

  [[nodiscard]] const std::vector<JournalEntry>& entries() const { return entries_; }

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
  };
  Known& know(const char* path, bool probe);
  bool stage(Known& known, const char* path);
  void record(JournalChange change, const char* path, const Known& known);
  void remove_staging();

  std::string staging_;
  bool staging_made_ = false;
  unsigned copies_made_ = 0;
  std::unordered_map<std::string, Known> known_;
  std::vector<JournalEntry> entries_;
};

// The program's journal.
InstallJournal& install_journal();

// Size and CRC-32 of a file's bytes; false when it cannot be read whole.
[[nodiscard]] bool file_size_and_crc(const char* path, std::uint64_t& size, std::uint32_t& crc);
