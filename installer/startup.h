// Start-up of the setup program: the layer, the program's directory, the
// command line, the log, the archive (which fixes the language), the
// platform check, the window class of the progress bar, and then the modal
// main dialog or the unattended installation.
#pragma once

#include <vector>

#include "platform/os_command_line.h"
#include "platform/os_layer.h"

// The start-up sequence for the program file at `module_path` and its
// command line (the program's name left out); the process's exit code.
int run_setup(const char* module_path, const std::vector<OsArgument>& arguments);

// Nonzero when the user profile holds "WindowPos" of "Vokatel ".
int has_saved_window_pos();
