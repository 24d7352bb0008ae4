// Processes and late file removal for the uninstaller: the process's own
// id, starting a program without waiting for it, waiting for another
// process to end, and marking a file for deletion when the system restarts.
//
// A running program's file cannot be deleted on Windows, so the uninstaller
// removes its own program file from a copy of itself in the temporary
// folder: it starts the copy, naming its own process, and ends; the copy
// waits for that process to be gone, deletes the file, and leaves only
// itself behind, marked for deletion at the next restart.
//
// Windows only, as the rest of the windowing layer.
#pragma once

#include "platform/os_shell.h"

// The calling process's id.
[[nodiscard]] unsigned os_CurrentProcessId();

// Starts `program` (a full path) with `arguments` (already quoted as the
// program's command line wants them; may be empty) and does not wait for
// it. Returns 0 or the system's error code.
[[nodiscard]] OsError os_StartProgram(const char* program, const char* arguments);

// Waits at most `limit_ms` for process `id` to end. True when it has ended
// or no longer exists, false when it still runs.
[[nodiscard]] bool os_WaitForProcessEnd(unsigned id, unsigned limit_ms);

// Marks `path` (a file, or an empty folder) for deletion when the system
// next restarts (MoveFileEx with MOVEFILE_DELAY_UNTIL_REBOOT; Windows lets
// only administrators do it). Returns 0 or the system's error code.
[[nodiscard]] OsError os_DeleteAtRestart(const char* path);

// Suspends the calling thread for `ms` milliseconds.
void os_Sleep(unsigned ms);
