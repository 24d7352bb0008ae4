// The exit codes of an unattended run, as the usage and the README give
// them. An interactive installation always ends with 0, as it always has;
// an uninstall ends with removed, failed or cancelled however it runs.
#pragma once

enum class ExitCode : int {
  installed = 0,
  removed = 0,          // uninstall: everything that could go went (what stays is the user's)
  command_line = 1,     // an unknown option, a missing or bad value
  no_archive = 2,       // no archive beside the program
  refused = 3,          // refused before extracting: validation, space, the archive's members or names
  failed = 4,           // failed during the installation, rolled back; uninstall: no record, or a file that should go stayed
  cancelled = 5,        // cancelled; the changes were rolled back; uninstall: not confirmed
  rollback_failed = 6,  // failed or cancelled, and the rollback itself failed (the log says what is left)
};
