// The uninstaller's decisions and its removal passes (see uninstall_plan.h).
#include "installer/imisc/uninstall_plan.h"

#include <algorithm>
#include <cctype>
#include <unordered_map>
#include <unordered_set>

#include "installer/imisc/install_journal.h"
#include "installer/imisc/path_text.h"
#include "platform/os_files.h"
#include "platform/sys_fileops.h"

namespace {

// Paths are known as Windows names files: letter case and "/" do not count.
std::string key_of(const std::string& path) {
  // Slashes become backslashes and every byte goes through tolower, so "C:/Vok/A.exe" and
  // "c:\VOK\a.EXE" share the key "c:\vok\a.exe".
  std::string key(path);
  for (char& c : key) c = c == '/' ? '\\' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  while (key.size() > 3 && key.back() == '\\') key.pop_back();
  // Trailing backslashes were dropped only while the key stays longer than three characters:
  // "c:\vok\" becomes "c:\vok", but "c:\" keeps its backslash.
  return key;
}

// True only for a path strictly inside. The folder's key must be a prefix followed by a backslash
// and at least one more character, so "c:\vok\a" is inside "c:\vok", while "c:\vok" itself and
// "c:\vok2\a" are not.
bool is_inside(const std::string& path, const std::string& folder) {
  const std::string p = key_of(path);
  const std::string f = key_of(folder);
  return p.size() > f.size() + 1 && p.compare(0, f.size(), f) == 0 && p[f.size()] == '\\';
}

// Counts both separators without normalizing; it serves only to order folders, where a folder
// below another has more separators.
std::size_t depth(const std::string& path) {
  return static_cast<std::size_t>(std::count(path.begin(), path.end(), '\\') + std::count(path.begin(), path.end(), '/'));
}

// Maps a verdict that keeps the file to its reported reason. remove and gone never arrive here
// from remove_files; they fall through with unverifiable.
LeftReason reason_of(FileVerdict verdict) {
  switch (verdict) {
    case FileVerdict::changed:
      return LeftReason::changed;
    case FileVerdict::there_before:
      return LeftReason::there_before;
    case FileVerdict::users_copy:
      return LeftReason::users_copy;
    case FileVerdict::backup:
      return LeftReason::backup;
    case FileVerdict::unverifiable:
    case FileVerdict::remove:
    case FileVerdict::gone:
      break;
  }
  return LeftReason::unverifiable;
}

// The names in a folder ("." and ".." aside), as full paths.
std::vector<std::string> folder_entries(const std::string& folder) {
  std::vector<std::string> entries;
  PathText pattern{};
  // A folder whose search pattern would exceed the path limit yields no entries.
  if (!join_path(pattern, folder.c_str(), "*.*")) return entries;
  OsFileFind find;
  static_assert(sizeof(find.name) == sizeof(PathText));
  // The same field carries the pattern in and each found name out, which is why its size must
  // equal a path buffer's.
  find.name = pattern;
  // Zero means a name was found; any other value ends the loop, and the end call below runs either
  // way.
  for (int found = os_FileFindMgr(os_find_first, find); found == 0; found = os_FileFindMgr(os_find_next, find)) {
    const std::string name = find.name.data();
    if (name == "." || name == "..") continue;
    PathText path{};
    // An entry whose full path would not fit is skipped, not cut.
    if (join_path(path, folder.c_str(), name.c_str())) entries.emplace_back(path.data());
  }
  (void)os_FileFindMgr(os_find_end, find);
  return entries;
}

}  // namespace

// The order of tests matters. A missing file is gone whatever the record says, and a backup stays
// whatever its origin. Only a file made by an installation, and not removed again, reaches the
// size and CRC comparison.
FileVerdict decide_file(const RecordedFile& file, const FileNow& now) {
  if (!now.exists) return FileVerdict::gone;
  if (file.backup) return FileVerdict::backup;
  switch (file.origin) {
    case FileOrigin::there_before:
      return FileVerdict::there_before;
    case FileOrigin::users_copy:
      return FileVerdict::users_copy;
    case FileOrigin::made:
      break;
  }
  // Made by the installation and removed by it again (an obsolete file):
  // whatever is there now is somebody else's.
  if (file.removed_by_run) return FileVerdict::there_before;
  // Both sides need a measurement: a file recorded with "-" or one that cannot be read now is
  // never removed.
  if (!file.measured || !now.readable) return FileVerdict::unverifiable;
  return now.size == file.size && now.crc == file.crc ? FileVerdict::remove : FileVerdict::changed;
}

const char* file_verdict_name(FileVerdict verdict) {
  switch (verdict) {
    case FileVerdict::remove:
      return "remove";
    case FileVerdict::changed:
      return "changed";
    case FileVerdict::there_before:
      return "there_before";
    case FileVerdict::users_copy:
      return "users_copy";
    case FileVerdict::backup:
      return "backup";
    case FileVerdict::unverifiable:
      return "unverifiable";
    case FileVerdict::gone:
      return "gone";
  }
  return "?";
}

UninstallPlan plan_uninstall(const UninstallRecord& record, const std::vector<std::string>& last_files) {
  UninstallPlan plan;
  std::unordered_set<std::string> last;
  for (const std::string& path : last_files) {
    // The uninstaller's own files are matched by key, so any spelling of them is kept out of
    // plan.files.
    last.insert(key_of(path));
    plan.last_files.push_back(path);
  }
  std::vector<std::string> menus;
  for (const RecordEntry& e : record.entries)
    if (e.kind == RecordKind::menu) menus.push_back(e.path);
  // A path inside a Start-menu folder counts as made, so its shortcuts go even where an earlier
  // installation made them first.
  auto in_menu = [&](const std::string& path) {
    return std::any_of(menus.begin(), menus.end(), [&](const std::string& m) { return is_inside(path, m); });
  };

  std::unordered_map<std::string, std::size_t> index;  // key => position in plan.files
  std::unordered_set<std::string> folders_seen;
  std::unordered_set<std::string> originals_restored;
  // Each folder is kept once per key, in the spelling of its first entry.
  auto add_folder = [&](const std::string& path) {
    if (folders_seen.insert(key_of(path)).second) plan.folders.push_back(path);
  };
  for (const RecordEntry& e : record.entries) {
    switch (e.kind) {
      case RecordKind::folder:
      case RecordKind::menu:
        add_folder(e.path);
        continue;
      case RecordKind::backup:
        // Only the first backup named for an original is restored; later backups of the same
        // original are not restored.
        if (originals_restored.insert(key_of(e.original)).second) plan.backups.push_back({e.path, e.original});
        continue;
      case RecordKind::unfolder:
      case RecordKind::end:
        continue;
      case RecordKind::file:
      case RecordKind::copied:
      case RecordKind::replaced:
      case RecordKind::removed:
        break;
    }
    const std::string key = key_of(e.path);
    if (last.contains(key)) continue;
    // The first entry of a path fixes its position and origin; later entries of that path only
    // update the record at that position.
    auto [it, first] = index.try_emplace(key, plan.files.size());
    if (first) {
      RecordedFile file;
      file.path = e.path;
      // Origin comes from the first entry alone. copied gives users_copy and file gives made.
      // replaced or removed gives made inside a Start-menu folder and there_before elsewhere.
      file.origin = e.kind == RecordKind::copied   ? FileOrigin::users_copy
                    : e.kind == RecordKind::file   ? FileOrigin::made
                    : in_menu(e.path)              ? FileOrigin::made
                                                   : FileOrigin::there_before;
      plan.files.push_back(std::move(file));
    }
    RecordedFile& file = plan.files[it->second];
    // The last entry decides: a path removed and later written again is no longer removed_by_run.
    file.removed_by_run = e.kind == RecordKind::removed;
    if (e.kind != RecordKind::removed) {
      // Each later write replaces the measurement, even with an unmeasured one, so the verdict
      // checks the latest written bytes. A removal keeps the earlier measurement.
      file.measured = e.measured;
      file.size = e.size;
      file.crc = e.crc;
    }
  }
  // Every backup of the record stays a backup, restored or not.
  for (const RecordEntry& e : record.entries) {
    if (e.kind != RecordKind::backup) continue;
    // This runs after all entries, so the flag is set even when the backup entry comes before the
    // file entry of the same path.
    if (auto it = index.find(key_of(e.path)); it != index.end()) plan.files[it->second].backup = true;
  }
  // stable_sort keeps folders of equal depth in record order. Deepest first lets a child be
  // removed before its parent is tried.
  std::stable_sort(plan.folders.begin(), plan.folders.end(),
                   [](const std::string& a, const std::string& b) { return depth(a) > depth(b); });
  return plan;
}

bool UninstallOutcome::failed() const {
  return std::any_of(left.begin(), left.end(), [](const LeftBehind& l) {
    return l.reason == LeftReason::cannot_remove || l.reason == LeftReason::cannot_restore;
  });
}

FileNow file_now(const char* path) {
  FileNow now;
  // A directory at the path counts as not existing, so its verdict is gone; readable is false when
  // size and CRC cannot be taken.
  now.exists = sys::path_exists(path) && !sys::is_directory(path);
  if (now.exists) now.readable = file_size_and_crc(path, now.size, now.crc);
  return now;
}

void restore_backups(const UninstallPlan& plan, UninstallOutcome& outcome) {
  for (const BackupToRestore& b : plan.backups) {
    if (!sys::path_exists(b.backup.c_str())) continue;
    // The read-only flag of whatever now holds the original name is cleared first, since it can
    // stand in the way of replacing that file.
    if (sys::path_exists(b.original.c_str())) (void)sys::set_read_only(b.original.c_str(), false);
    // Renamed back on its volume; copied (and then dropped) when that fails.
    int error = sys::move_file(b.backup.c_str(), b.original.c_str());
    // When the rename fails, the backup is copied instead and deleted only after the copy
    // succeeded.
    if (error != 0) {
      error = sys::copy_file(b.backup.c_str(), b.original.c_str());
      if (error == 0) (void)sys::delete_file(b.backup.c_str());  // one that stays is listed as a backup
    }
    // After a failed rename, `error` holds the copy's code, so the reported code is that of the
    // last attempt.
    if (error != 0) {
      outcome.left.push_back({b.original, LeftReason::cannot_restore, error});
    } else {
      outcome.restored.push_back(b.original);
    }
  }
}

void remove_files(const UninstallPlan& plan, UninstallOutcome& outcome) {
  for (const RecordedFile& file : plan.files) {
    const FileVerdict verdict = decide_file(file, file_now(file.path.c_str()));
    if (verdict == FileVerdict::gone) continue;
    if (verdict != FileVerdict::remove) {
      outcome.left.push_back({file.path, reason_of(verdict), 0});
      continue;
    }
    int error = sys::delete_file_error(file.path.c_str());
    // One retry after clearing the read-only flag, and only when clearing it worked.
    if (error != 0 && sys::set_read_only(file.path.c_str(), false)) error = sys::delete_file_error(file.path.c_str());
    if (error != 0) {
      outcome.left.push_back({file.path, LeftReason::cannot_remove, error});
    } else {
      outcome.removed.push_back(file.path);
    }
  }
}

void remove_folders(const UninstallPlan& plan, UninstallOutcome& outcome) {
  // Seeded with every path already accounted for, so a remaining folder lists only names nobody
  // reported. Each such name is listed once even if several folders are scanned.
  std::unordered_set<std::string> known;  // what the record or the passes already account for
  for (const RecordedFile& file : plan.files) known.insert(key_of(file.path));
  for (const std::string& folder : plan.folders) known.insert(key_of(folder));
  for (const std::string& path : plan.last_files) known.insert(key_of(path));
  // This reads outcome.left, so the pass must run after remove_files for the files kept there not
  // to be listed again.
  for (const LeftBehind& l : outcome.left) known.insert(key_of(l.path));
  for (const std::string& folder : plan.folders) {
    // A folder no longer there is skipped without a word.
    if (!sys::is_directory(folder.c_str())) continue;
    // Only an empty folder goes; with folders deepest first, a parent is tried after its children.
    if (sys::remove_directory(folder.c_str())) {
      outcome.removed.push_back(folder);
      continue;
    }
    for (const std::string& entry : folder_entries(folder)) {
      // insert fails for known keys, so the record's files, the plan's folders, the uninstaller's
      // files and anything already listed are not reported.
      if (known.insert(key_of(entry)).second) outcome.left.push_back({entry, LeftReason::not_installed, 0});
    }
  }
}
