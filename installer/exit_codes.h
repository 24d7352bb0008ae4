// The exit codes of an unattended run, as the usage and the README give
// them. An interactive run always ends with 0, as it always has.
#pragma once

enum class ExitCode : int {
  installed = 0,
  command_line = 1,     // an unknown option, a missing or bad value
  no_archive = 2,       // no archive beside the program
  refused = 3,          // refused before extracting: validation, space, the archive's members or names
  failed = 4,           // failed during the installation; the changes were rolled back
  cancelled = 5,        // cancelled; the changes were rolled back
  rollback_failed = 6,  // failed or cancelled, and the rollback itself failed (the log says what is left)
};
