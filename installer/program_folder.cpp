// Placeholder until the Start-menu folder is built: makes nothing.
#include "installer/program_folder.h"

void create_program_folder(const char*) {}
