// An installation started with its settings on the command line (/SILENT
// or /VERYSILENT): no dialog, the same installation.
//
// The settings are derived exactly as the dialog derives them from its
// fields: the earlier installation (/EXISTING, else the profile's
// "HomePath" when that holds a settings file) fills the earlier folders,
// the destination (/DIR) places the five data folders, and what can be
// carried over is what the dialog would offer; /CARRY and /NOCARRY choose
// among that. They pass the dialog's checks on "Install", with its
// messages, then go to the same worker. /SILENT shows the progress window
// (progress_window.h); /VERYSILENT shows nothing and runs the worker on
// this thread.
//
// Unlike the dialog's run, this one can be undone: the installation
// journal keeps a copy of every file it replaces or removes in a staging
// folder inside the destination, and a failure or a cancel after the
// first change puts everything back (install_worker.h).
#pragma once

#include "installer/imisc/command_line.h"

// The exit code of the run (exit_codes.h).
[[nodiscard]] int run_unattended(const CommandLine& command);
