// The installation journal (see install_journal.h).
#include "installer/imisc/install_journal.h"

#include <array>
#include <cctype>
#include <cerrno>
#include <cstdio>

#include "engine/crc32.h"
#include "installer/imisc/install_log.h"
#include "platform/sys_file.h"
#include "platform/sys_fileops.h"
#include "platform/sys_system_text.h"

namespace {

// The block size file_size_and_crc reads at a time; the buffer is allocated once per call and
// reused for every read.
constexpr unsigned read_block = 64 * 1024;

// The key that known_ and folders_made_ compare by: each byte is lowercased and each '/' becomes
// '\', so "C:/App/A.TXT" and "c:\app\a.txt" both give "c:\app\a.txt". The cast to unsigned char
// keeps bytes above 0x7F out of std::tolower's undefined negative range.
std::string key_of(const char* path) {
  std::string key(path);
  for (char& c : key) c = c == '/' ? '\\' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return key;
}

// A directory at the path counts as no file, so know() records existed_before as false for it.
bool is_regular_file(const char* path) {
  return sys::path_exists(path) && !sys::is_directory(path);
}

// Maps a journal entry to an uninstall-record entry. Size, CRC and measured pass through for every
// kind; a created file becomes copied or file by users_copy; only a backup carries original; copy
// and existed_before stay in the journal.
RecordEntry record_entry_of(const JournalEntry& e) {
  RecordEntry r;
  r.path = e.path;
  r.measured = e.measured;
  r.size = e.size;
  r.crc = e.crc;
  switch (e.change) {
    case JournalChange::folder_created:
      r.kind = RecordKind::folder;
      break;
    case JournalChange::file_created:
      r.kind = e.users_copy ? RecordKind::copied : RecordKind::file;
      break;
    case JournalChange::file_replaced:
      r.kind = RecordKind::replaced;
      break;
    case JournalChange::file_removed:
      r.kind = RecordKind::removed;
      break;
    case JournalChange::folder_removed:
      r.kind = RecordKind::unfolder;
      break;
    case JournalChange::backup_made:
      r.kind = RecordKind::backup;
      r.original = e.original;
      break;
    case JournalChange::program_folder:
      r.kind = RecordKind::menu;
      break;
  }
  return r;
}

// A file of the run's, read-only or not, goes.
bool remove_file_of_run(const char* path) {
  // A path that is already gone counts as removed. When the first delete fails, the read-only flag
  // is cleared and the delete tried once more; false only when that fails too.
  if (!sys::path_exists(path)) return true;
  if (sys::delete_file(path)) return true;
  return sys::set_read_only(path, false) && sys::delete_file(path);
}

// The staged copy back under its name: renamed when it can be (the same
// volume), else copied.
int put_back(const std::string& copy, const char* path) {
  // Clearing the read-only flag lets the move or copy overwrite the run's file; its own failure is
  // left for them to report. move_file returning 0 ends here; otherwise copy_file's error code is
  // returned, and the staged copy stays for remove_staging.
  if (sys::path_exists(path)) (void)sys::set_read_only(path, false);
  if (sys::move_file(copy.c_str(), path) == 0) return 0;
  return sys::copy_file(copy.c_str(), path);
}

}  // namespace

// The register starts at all ones and is complemented at the end; for an empty file the first read
// returns 0, size stays 0 and crc becomes ~0xFFFFFFFF = 0. crc is written only on success.
bool file_size_and_crc(const char* path, std::uint64_t& size, std::uint32_t& crc) {
  const sys::FileHandle file(sys::open_file_read(path));
  if (!file.valid()) return false;
  std::vector<std::uint8_t> block(read_block);
  size = 0;
  std::uint32_t reg = 0xFFFFFFFFu;
  for (;;) {
    const long n = sys::read(file.get(), block.data(), read_block);
    // On a read error size holds the bytes counted so far and crc is untouched; callers must go by
    // the return value.
    if (n < 0) return false;
    if (n == 0) {
      crc = ~reg;
      return true;
    }
    reg = crc32_update(reg, block.data(), static_cast<std::size_t>(n));
    size += static_cast<std::uint64_t>(n);
  }
}

// The folder is made lazily by the first stage(). copies_made_ is not reset here, so copy names
// keep counting across calls.
void InstallJournal::keep_copies_in(const char* folder) {
  staging_ = folder;
  staging_made_ = false;
  install_log().line("copies of replaced and removed files are kept in %s until the installation succeeds",
                     folder);
}

// `probe`: a path seen for the first time is looked at (before a change);
// else it counts as the run's own (after a write).
InstallJournal::Known& InstallJournal::know(const char* path, bool probe) {
  // Parent key: the key cut at its last '\', e.g. "c:\app\data\x.txt" gives "c:\app\data".
  // folder_created strips trailing backslashes, so its keys compare equal to these.
  std::string key = key_of(path);
  const std::size_t folder_end = key.rfind('\\');
  const bool in_folder_made =
      folder_end != std::string::npos && folders_made_.contains(std::string_view(key).substr(0, folder_end));
  // try_emplace leaves an existing entry as it is, so existed_before is fixed at the first touch
  // of a path and later probes never change it.
  auto [it, inserted] = known_.try_emplace(std::move(key));
  // Nothing was in a folder this run made but what the run put there
  // itself, which it knows already: no look at the disk (one per member of
  // a new installation, and a costly one where names are looked up without
  // regard to case).
  if (inserted && probe && !in_folder_made) it->second.existed_before = is_regular_file(path);
  // Only a new entry takes present from existed_before; with probe false or inside a folder the
  // run made, both start false until the caller sets present.
  if (inserted) it->second.present = it->second.existed_before;
  return it->second;
}

bool InstallJournal::stage(Known& known, const char* path) {
  if (!staging_made_) {
    // An existing directory is accepted as the staging folder as well as a newly made one.
    if (!sys::create_directory(staging_.c_str()) && !sys::is_directory(staging_.c_str())) {
      install_log().line("cannot make the folder %s for the copies of replaced files", staging_.c_str());
      return false;
    }
    staging_made_ = true;
  }
  std::array<char, 32> name{};
  // Copies are named from a counter, "\000001.old" for the first; it is incremented before
  // copying, so a failed attempt uses up its number and no name is used twice.
  std::snprintf(name.data(), name.size(), "\\%06u.old", ++copies_made_);
  const std::string copy = staging_ + name.data();
  if (const int error = sys::copy_file(path, copy.c_str()); error != 0) {
    install_log().line("cannot keep a copy of %s: %s", path, sys::error_text(error).c_str());
    (void)sys::delete_file(copy.c_str());
    return false;
  }
  // Set only after a successful copy; before_change sees the non-empty copy and never stages this
  // path again.
  known.copy = copy;
  return true;
}

// Probes the disk on first sight. Returns true with no copy when copies are not kept, no file
// existed before, or one is already staged, so only the state before the run is kept: a file
// replaced twice is staged once and rollback restores its original bytes.
bool InstallJournal::before_change(const char* path) {
  Known& known = know(path, true);
  if (!keeps_copies() || !known.existed_before || !known.copy.empty()) return true;
  return stage(known, path);
}

void InstallJournal::record(JournalChange change, const char* path, const Known& known, const char* original,
                            const Measure* measure) {
  JournalEntry entry;
  entry.original = original;
  entry.change = change;
  entry.path = path;
  entry.copy = known.copy;
  entry.existed_before = known.existed_before;
  // users_copy is set only for created files, and only while a UsersFileCopies object sets
  // copying_users_files_.
  entry.users_copy = copying_users_files_ && change == JournalChange::file_created;
  InstallLog& log = install_log();
  switch (change) {
    case JournalChange::folder_created:
      log.line("folder created: %s", path);
      break;
    case JournalChange::file_created:
    case JournalChange::file_replaced:
      // Sizes the writer checked are used as given; otherwise the file is read back. An unreadable
      // file is still recorded, with measured false and size 0.
      if (measure != nullptr) {
        entry.size = measure->size;
        entry.crc = measure->crc;
        entry.measured = true;
      } else {
        entry.measured = file_size_and_crc(path, entry.size, entry.crc);
      }
      if (!entry.measured) {
        log.line("file %s: %s (cannot be read back)",
                 change == JournalChange::file_created ? "created" : "replaced", path);
        break;
      }
      if (change == JournalChange::file_created) {
        log.line("file created: %s (%llu bytes, CRC-32 %08lx)", path,
                 static_cast<unsigned long long>(entry.size), static_cast<unsigned long>(entry.crc));
      } else {
        log.line("file replaced: %s (%llu bytes, CRC-32 %08lx)%s%s", path,
                 static_cast<unsigned long long>(entry.size), static_cast<unsigned long>(entry.crc),
                 entry.copy.empty() ? "" : "; the earlier file is kept as ", entry.copy.c_str());
      }
      break;
    case JournalChange::folder_removed:
      log.line("folder removed: %s", path);
      break;
    case JournalChange::file_removed:
      log.line("file removed: %s%s%s", path, entry.copy.empty() ? "" : "; it is kept as ",
               entry.copy.c_str());
      break;
    case JournalChange::backup_made:
    case JournalChange::program_folder:
      break;  // logged by the caller's own line
  }
  // A failed append only logs; the entry still goes into entries_, so rollback and bytes_written
  // see it.
  if (record_.is_open() && !record_.append(record_entry_of(entry)))
    log.line("the uninstall record %s cannot be written: %s", record_path_.c_str(), path);
  entries_.push_back(std::move(entry));
}

void InstallJournal::backup_made(const char* backup, const char* original) {
  // Known{} gives no copy and existed_before false; roll_back skips these entries, as it does
  // program_folder ones.
  record(JournalChange::backup_made, backup, Known{}, original);
}

void InstallJournal::program_folder(const char* path) {
  record(JournalChange::program_folder, path, Known{});
}

// A second call while the record is open returns 0 at once without touching anything.
int InstallJournal::start_record(const char* path, const RecordHeader& header) {
  if (record_.is_open()) return 0;
  InstallLog& log = install_log();
  std::vector<std::string> carried;
  // An earlier record at the path is read first; its usable entries are carried into the new one,
  // and an unreadable one is only logged and dropped.
  if (sys::path_exists(path)) {
    UninstallRecord earlier;
    const RecordReadResult read = read_uninstall_record(path, earlier);
    if (read.ok()) {
      carried = carried_record_bodies(earlier);
      log.line("uninstall record: %u entries of the earlier installation carried over",
               static_cast<unsigned>(carried.size()));
    } else {
      log.line("uninstall record: the earlier one is not used: %s", record_problem_text(path, read).c_str());
    }
  }
  // The earlier record file is staged like any file the run replaces, so drop_record can put it
  // back; without a staged copy the record is not started and EACCES is returned.
  if (!before_change(path)) return EACCES;
  // Set before open so that, even when open fails, drop_record still restores or removes whatever
  // is left at the path.
  record_path_ = path;
  if (const int error = record_.open(path, header, carried); error != 0) {
    log.line("the uninstall record %s cannot be made: %s", path, sys::error_text(error).c_str());
    return error;
  }
  // Changes recorded before the record was started are written now, in their order, so the record
  // holds the whole run.
  for (const JournalEntry& entry : entries_) {
    if (!record_.append(record_entry_of(entry))) {
      log.line("the uninstall record %s cannot be written", path);
      break;
    }
  }
  log.line("uninstall record: %s", path);
  return 0;
}

void InstallJournal::finish_record() {
  if (!record_.is_open()) return;
  RecordEntry end;
  end.kind = RecordKind::end;
  // The record is closed even when its last line could not be written; record_path_ stays set for
  // drop_record.
  if (!record_.append(end)) install_log().line("the uninstall record %s cannot be written", record_path_.c_str());
  record_.close();
}

// A rolled-back run leaves no record of its own: an earlier installation's
// comes back from its copy.
void InstallJournal::drop_record() {
  // Nothing to do when no record was ever started or it was already dropped.
  if (record_path_.empty()) return;
  record_.close();
  const auto it = known_.find(key_of(record_path_.c_str()));
  // A staged copy exists only when a record was at the path before the run, so it is restored;
  // otherwise the file the run made is deleted.
  if (it != known_.end() && !it->second.copy.empty()) {
    if (put_back(it->second.copy, record_path_.c_str()) == 0)
      install_log().line("rollback: restored %s", record_path_.c_str());
  } else if (remove_file_of_run(record_path_.c_str())) {
    install_log().line("rollback: removed %s", record_path_.c_str());
  }
  // Cleared so that a second call does nothing.
  record_path_.clear();
}

// Answers from known_ alone and never looks at the disk; a path not seen yet gives false.
bool InstallJournal::holds_file(const char* path) const {
  const auto it = known_.find(key_of(path));
  return it != known_.end() && it->second.present;
}

void InstallJournal::file_written(const char* path) {
  // Probe false: a path that never went through before_change counts as created even when a file
  // was there.
  Known& known = know(path, false);
  known.present = true;
  record(known.existed_before ? JournalChange::file_replaced : JournalChange::file_created, path, known);
}

void InstallJournal::file_written(const char* path, std::uint64_t size, std::uint32_t crc) {
  Known& known = know(path, false);
  known.present = true;
  const Measure measure{size, crc};
  record(known.existed_before ? JournalChange::file_replaced : JournalChange::file_created, path, known, "",
         &measure);
}

// Later entries overwrite earlier sizes of the same path, and a removal drops it: a file written
// at 100 bytes then rewritten at 40 counts 40, one written then removed counts 0.
std::uint64_t InstallJournal::bytes_written() const {
  std::unordered_map<std::string, std::uint64_t> sizes;
  for (const JournalEntry& e : entries_) {
    if (e.change == JournalChange::file_created || e.change == JournalChange::file_replaced)
      sizes[key_of(e.path.c_str())] = e.size;
    else if (e.change == JournalChange::file_removed)
      sizes.erase(key_of(e.path.c_str()));
  }
  std::uint64_t total = 0;
  for (const auto& [key, size] : sizes) total += size;
  return total;
}

void InstallJournal::file_removed(const char* path) {
  Known& known = know(path, false);
  // existed_before comes from the earlier before_change; present false makes holds_file report no
  // file.
  known.present = false;
  record(JournalChange::file_removed, path, known);
}

void InstallJournal::folder_created(const char* path) {
  std::string key = key_of(path);
  while (key.size() > 1 && key.back() == '\\') key.pop_back();
  folders_made_.insert(std::move(key));
  record(JournalChange::folder_created, path, Known{});
}

void InstallJournal::folder_removed(const char* path) {
  // existed_before true, no copy, not present; roll_back recreates folders before reading any of
  // these fields.
  record(JournalChange::folder_removed, path, Known{true, {}, false});
}

// Copies are found through known_, so this must run before known_ is cleared; failed deletions are
// ignored, and a folder that still holds something remains.
void InstallJournal::remove_staging() {
  if (!staging_made_) return;
  for (const auto& [key, known] : known_)
    if (!known.copy.empty()) (void)sys::delete_file(known.copy.c_str());
  (void)sys::remove_directory(staging_.c_str());
  staging_made_ = false;
}

// Drops the record first, then undoes file changes newest first, then removes the staging folder
// if nothing failed, and last removes the folders the run made, newest first.
RollbackResult InstallJournal::roll_back() {
  RollbackResult result;
  InstallLog& log = install_log();
  log.line("rollback: undoing %u changes", static_cast<unsigned>(entries_.size()));
  auto fail = [&](const std::string& path, const std::string& why) {
    log.line("rollback: %s: %s", path.c_str(), why.c_str());
    result.not_restored.push_back(path + ": " + why);
  };
  drop_record();
  // Once a path that existed before is handled, older entries for it are skipped: its staged copy
  // already holds the state before the run. A file replaced then removed is restored once, from
  // the removal entry.
  std::unordered_map<std::string, bool> restored;  // paths put back to their state before the run
  for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
    const JournalEntry& e = *it;
    // Made folders are removed in the last pass, once the files in them are gone.
    if (e.change == JournalChange::folder_created) continue;  // after the files
    if (e.change == JournalChange::backup_made || e.change == JournalChange::program_folder) continue;
    if (e.change == JournalChange::folder_removed) {
      // Back before the files that were in it.
      if (sys::create_directory(e.path.c_str()) || sys::is_directory(e.path.c_str())) {
        log.line("rollback: made folder %s again", e.path.c_str());
      } else {
        fail(e.path, "the folder cannot be made again");
      }
      continue;
    }
    const std::string key = key_of(e.path.c_str());
    if (restored.contains(key)) continue;
    // A file the run created is deleted at each of its entries; remove_file_of_run counts one
    // already gone as removed, so repeats succeed.
    if (!e.existed_before) {
      if (remove_file_of_run(e.path.c_str())) {
        // A removed file the run had made is already gone, so nothing is logged for it.
        if (e.change != JournalChange::file_removed) log.line("rollback: removed %s", e.path.c_str());
      } else {
        fail(e.path, "cannot be removed");
      }
      continue;
    }
    // Marked before the copy is checked so a missing copy is reported once per path, not once per
    // entry.
    restored[key] = true;
    if (e.copy.empty()) {
      fail(e.path, "no copy of the earlier file was kept");
      continue;
    }
    if (const int error = put_back(e.copy, e.path.c_str()); error != 0) {
      fail(e.path, "cannot be restored from " + e.copy + ": " + sys::error_text(error));
    } else {
      log.line("rollback: restored %s", e.path.c_str());
    }
  }
  // On any failure the staged copies stay so the earlier files can still be put back by hand.
  if (result.complete()) {
    remove_staging();
  } else {
    log.line("rollback: the copies stay in %s", staging_.c_str());
  }
  // Newest first, so a folder made inside another goes before its parent. A folder that still
  // holds a file fails; one already gone counts as removed.
  for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
    if (it->change != JournalChange::folder_created) continue;
    if (sys::remove_directory(it->path.c_str()) || !sys::path_exists(it->path.c_str())) {
      log.line("rollback: removed folder %s", it->path.c_str());
    } else {
      fail(it->path, "the folder is not empty");
    }
  }
  if (result.complete()) {
    log.line("rollback: complete");
  } else {
    log.line("rollback: %u changes could not be undone", static_cast<unsigned>(result.not_restored.size()));
  }
  // Everything is cleared whatever failed; record_path_ was cleared by drop_record, and
  // copies_made_ keeps counting.
  staging_.clear();
  entries_.clear();
  known_.clear();
  folders_made_.clear();
  return result;
}

void InstallJournal::commit() {
  // The uninstall record stays; staging goes before known_ is cleared because remove_staging finds
  // the copies through it.
  remove_staging();
  staging_.clear();
  entries_.clear();
  known_.clear();
  folders_made_.clear();
}

InstallJournal& install_journal() {
  // A function-local static: one journal per program, made on the first call.
  static InstallJournal journal;
  return journal;
}
