// The installer's side of the engine's backup copies.
//
// Before the engine replaces an option, phone-book or script file that the
// user agreed to overwrite, it asks for a backup (EngineHooks::keep_backup,
// engine/backup_copy.h) and replaces the file only when one is kept. This
// class keeps the record of it for the end of the installation: whether any
// file now has a backup (MSG_BACKUPS_MADE may be shown only then), and which
// files were left unchanged because no backup could be kept, with the
// reason. It also removes the new file of a member that failed: what was
// written of it is no file of the product (an existing file the member was
// to replace is left whole by the engine itself). The question itself
// (ask_yes_no) is a message box of the dialog, which the setup program adds
// by deriving from this class.
//
// The engine runs on the worker thread, which also reads the record.
#pragma once

#include <string>
#include <vector>

#include "engine/engine_hooks.h"

struct FileKeptUnchanged {
  std::string path;     // the file the engine was to replace
  BackupResult backup;  // why no backup was kept
};

class EngineBackupHooks : public EngineHooks {
 public:
  BackupResult keep_backup(const char* path) override;
  void member_output_done(const char* path, bool existed, bool complete, const WrittenFile* written) override;

  // At least one replaced file has its backup.
  [[nodiscard]] bool any_backup_kept() const { return backup_kept_; }
  [[nodiscard]] const std::vector<FileKeptUnchanged>& files_kept_unchanged() const { return kept_unchanged_; }

 private:
  bool backup_kept_ = false;
  std::vector<FileKeptUnchanged> kept_unchanged_;
};
