// The record of the engine's backups (see engine_backup_hook.h).
#include "installer/imisc/engine_backup_hook.h"

#include "platform/sys_fileops.h"

BackupResult EngineBackupHooks::keep_backup(const char* path) {
  BackupResult result = EngineHooks::keep_backup(path);
  if (::backup_kept(result)) {
    backup_kept_ = true;
  } else {
    kept_unchanged_.push_back({path, result});
  }
  return result;
}

void EngineBackupHooks::member_output_done(const char* path, bool existed, bool complete) {
  if (!existed && !complete) (void)sys::delete_file(path);
}
