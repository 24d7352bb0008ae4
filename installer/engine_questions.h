// The engine's questions in the setup program: message boxes of the dialog.
//
// Before the engine replaces an existing phone-book, script or option file
// it asks through EngineHooks::ask_yes_no; here that is the catalogue's
// question (MSG_OVERWRITE_FILE with the file's path, or
// MSG_OVERWRITE_OPTIONS) in the run's language, in a Yes/No box owned by the
// main dialog, shown from the worker thread that runs the engine, which
// waits for the answer. The path is shown as the user knows paths, with
// backslashes. On Yes the engine asks for a backup and replaces the file
// only when one is kept; the record of that (engine_backup_hook.h) is how
// the worker learns that a backup exists (`backups_made`) and which files
// were left unchanged.
#pragma once

#include <atomic>

#include "installer/imisc/engine_backup_hook.h"

// Set when the engine has really kept a backup of a file it replaced; read by the
// worker for MSG_BACKUPS_MADE. Never cleared: the engine keeps one answer
// for the option files for the whole program run, too.
extern std::atomic<int> backups_made;

// Makes the dialog's questions and the installer's copies the engine's
// call-backs. Call before the first engine run.
void install_engine_questions();

// The call-backs install_engine_questions made the engine's, for a run
// that adds its own around them.
[[nodiscard]] EngineHooks& engine_questions();

// What became of the engine's backups in this program run.
[[nodiscard]] const EngineBackupHooks& engine_backup_record();
