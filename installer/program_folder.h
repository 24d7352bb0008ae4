// The worker's Start-menu step: the program folder below the user's Programs
// folder and its twelve shortcuts, made with the shell-link object.
#pragma once

#include "installer/imisc/path_text.h"

// Runs on the worker thread after the product's files are installed;
// `destination_path` is the installation directory of the frozen settings.
// Reports nothing: a folder or shortcut that cannot be made is skipped.
void create_program_folder(const char* destination_path);

// The user's Programs folder from the registry value "Programs" of the
// user's shell folders, environment references expanded and one trailing
// backslash removed, into `out` (`size` bytes). Returns 1 when the value was
// read, else 0 (`out` may then be empty).
int get_programs_folder(char* out, int size);

// The folder's name in the run's language and for this Windows ("VOK for
// Windows NT"), in the ANSI code page; false when it cannot be made.
[[nodiscard]] bool program_folder_display_name(PathText& out);
