// The uninstaller: the setup program started as UNINSTAL.EXE (its copy in
// an installation's directory) or with /UNINSTALL.
//
// It reads the installation's record (UNINSTAL.DAT, uninstall_record.h),
// takes the record's language, asks once for confirmation, offers to put
// the option files back from the backups the installation made, then
// removes what the record says the installation made and is unchanged
// (uninstall_plan.h), the shortcuts and the Start-menu folder, the
// registration (when it names this installation), the product's profile
// entries "HomePath" and "WindowPos" (when HomePath names it) and the
// folders the installation made that are empty now, deepest first. The
// last message lists what stayed and why. /VERYSILENT shows nothing and
// answers both questions Yes; /LOG works as for an installation.
//
// Its own two files go last. A running program cannot delete its own file
// on Windows: when the program runs from the installation's UNINSTAL.EXE,
// it copies itself into the temporary folder and starts the copy with
// /CLEANUP="installation" /PARENT=its process id, then ends. The copy waits
// for that process to end, deletes UNINSTAL.EXE and UNINSTAL.DAT, removes
// the installation's folders that are empty now, and marks its own file for
// deletion at the next restart. Only when no copy can be started is
// UNINSTAL.EXE itself marked for deletion at restart (with the destination
// folder after it).
#pragma once

#include "installer/imisc/command_line.h"

// The uninstall; the exit code (exit_codes.h): removed, cancelled or failed.
[[nodiscard]] int run_uninstall(const CommandLine& command, const char* module_path);

// The last step in the temporary copy (/CLEANUP): no window, the log
// continued; always exit code 0.
[[nodiscard]] int run_uninstall_cleanup(const CommandLine& command);

// True when `module_path` names a program file called UNINSTAL.EXE.
[[nodiscard]] bool started_as_uninstaller(const char* module_path);
