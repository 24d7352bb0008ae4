// File maintenance of the installer (see file_maintenance.h).
//
// copy_tree walks the source twice through the portability layer's listing:
// first the directories (recursing), then the files, so a file never waits
// on a directory that is not there yet. Names beginning with "." are not
// entered as directories ("." and ".." among them) but are copied as files.
#include "installer/imisc/file_maintenance.h"

#include <cstring>

#include "installer/imisc/imisc_hooks.h"
#include "installer/imisc/install_journal.h"
#include "platform/os_files.h"
#include "platform/sys_fileops.h"

namespace {

// One open listing of the portability layer, ended on every path.
class DirectoryListing {
 public:
  explicit DirectoryListing(const PathText& pattern) {
    static_assert(sizeof(record_.name) == sizeof(PathText));
    std::memcpy(record_.name.data(), pattern.data(), pattern.size());
    found_ = os_FileFindMgr(os_find_first, record_) == 0;
  }
  DirectoryListing(const DirectoryListing&) = delete;
  DirectoryListing& operator=(const DirectoryListing&) = delete;
  ~DirectoryListing() { static_cast<void>(os_FileFindMgr(os_find_end, record_)); }

  [[nodiscard]] bool found() const { return found_; }
  [[nodiscard]] const char* name() const { return record_.name.data(); }
  [[nodiscard]] bool is_directory() const { return (record_.attributes & os_attribute_directory) != 0; }
  void advance() { found_ = os_FileFindMgr(os_find_next, record_) == 0; }

 private:
  OsFileFind record_;
  bool found_ = false;
};

}  // namespace

RenameResult option_file_new_name(const char* target, PathText& out) {
  const std::size_t target_length = std::strlen(target);
  for (const OptionFileRename& pair : option_file_renames) {
    if (!ends_with_nocase(target, pair.old_name)) continue;
    const std::size_t kept = target_length - std::strlen(pair.old_name);
    const std::size_t new_length = std::strlen(pair.new_name);
    if (kept + new_length > path_max_length) {
      out[0] = '\0';
      return RenameResult::too_long;
    }
    std::memcpy(out.data(), target, kept);
    std::memcpy(out.data() + kept, pair.new_name, new_length + 1);
    return RenameResult::renamed;
  }
  if (!copy_text(out, target)) return RenameResult::too_long;
  return RenameResult::unchanged;
}

namespace {

// One journaled copy: a file that could not be kept for the way back is
// not replaced.
int journaled_copy(const char* source, const char* target) {
  InstallJournal& journal = install_journal();
  if (!sys::path_exists(source) || !journal.before_change(target)) return 0;
  if (sys::copy_file(source, target) != 0) return 0;
  journal.file_written(target);
  return 1;
}

}  // namespace

int copy_file(const char* source, const char* target, bool rename) {
  if (!rename) return journaled_copy(source, target);
  PathText renamed;
  if (option_file_new_name(target, renamed) == RenameResult::too_long) return 0;
  return journaled_copy(source, renamed.data());
}

int copy_tree(const char* source_dir, const char* target_dir, bool rename) {
  if (source_dir[0] == '\0' || target_dir[0] == '\0') return 0;
  // Copying a tree into itself would list the copies it makes and recurse
  // until the paths grow too long.
  if (path_below(source_dir, target_dir) != nullptr) return 0;
  PathText pattern;
  if (!join_path(pattern, source_dir, "*.*")) return 0;
  if (!sys::path_exists(target_dir)) {
    if (!sys::create_directory(target_dir)) return 0;
    install_journal().folder_created(target_dir);
  }

  PathText from;
  PathText to;
  for (DirectoryListing entry(pattern); entry.found(); entry.advance()) {
    if (entry.name()[0] == '.' || !entry.is_directory()) continue;
    if (join_path(from, source_dir, entry.name()) && join_path(to, target_dir, entry.name())) {
      copy_tree(from.data(), to.data(), rename);
    }
  }
  for (DirectoryListing entry(pattern); entry.found(); entry.advance()) {
    if (entry.is_directory()) continue;
    if (join_path(from, source_dir, entry.name()) && join_path(to, target_dir, entry.name())) {
      copy_file(from.data(), to.data(), rename);
    }
  }
  return 1;
}

void handle_old_files(const char* directory, OldFilesMode mode) {
  PathText old_path;
  PathText new_path;
  if (mode == OldFilesMode::rename_options) {
    const UsersFileCopies users_files;  // the user's settings under their new names
    for (const OptionFileRename& pair : option_file_renames) {
      if (join_path(old_path, directory, pair.old_name) && join_path(new_path, directory, pair.new_name)) {
        copy_file(old_path.data(), new_path.data(), false);
      }
    }
  } else if (mode == OldFilesMode::delete_obsolete) {
    imisc_show_status(StatusMessage::cleanup);
    for (const char* entry : obsolete_files) {
      const bool is_directory_entry = entry[0] == '!';
      if (!join_path(old_path, directory, is_directory_entry ? entry + 1 : entry)) continue;
      InstallJournal& journal = install_journal();
      if (is_directory_entry) {
        if (sys::remove_directory(old_path.data())) journal.folder_removed(old_path.data());
      } else if (sys::path_exists(old_path.data()) && journal.before_change(old_path.data()) &&
                 sys::delete_file(old_path.data())) {
        journal.file_removed(old_path.data());
      }
    }
  }
}
