// The record of the engine's backups (see engine_backup_hook.h).
#include "installer/imisc/engine_backup_hook.h"

#include "installer/imisc/install_journal.h"
#include "platform/sys_fileops.h"

namespace {

// A path as the user knows paths: the engine writes "/" where it joined them.
std::string with_backslashes(const char* path) {
  std::string out(path);
  for (char& c : out)
    if (c == '/') c = '\\';
  return out;
}

}  // namespace

BackupResult EngineBackupHooks::keep_backup(const char* path) {
  BackupResult result = EngineHooks::keep_backup(path);
  if (::backup_kept(result)) {
    backup_kept_ = true;
    // An earlier generation that holds the same bytes is this file's backup
    // as much as a new one: the uninstaller can put either back.
    const std::string backup = with_backslashes(result.backup.c_str());
    if (result.outcome == BackupOutcome::made) install_journal().file_written(backup.c_str());
    install_journal().backup_made(backup.c_str(), with_backslashes(path).c_str());
  } else {
    kept_unchanged_.push_back({path, result});
  }
  return result;
}

void EngineBackupHooks::member_output_done(const char* path, bool existed, bool complete,
                                           const WrittenFile* written) {
  if (complete) {
    // What the engine wrote and checked needs no second reading.
    if (written != nullptr)
      install_journal().file_written(with_backslashes(path).c_str(), written->size, written->crc);
    else
      install_journal().file_written(with_backslashes(path).c_str());
  } else if (!existed) {
    (void)sys::delete_file(path);
  }
}
