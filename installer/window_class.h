// The program's own window classes: the progress bar, the documentation
// viewer. Each window of them keeps 4 extra bytes.
#pragma once

#include <cstdint>

#include "platform/os_layer.h"

// Registers a window class of the program: the class style and procedure, 4
// extra bytes per window, icon `icon_id` (icon 1 when that cannot be
// loaded), the arrow cursor, a light grey background. Returns the class atom
// (0 on failure).
std::uint16_t add_window_class(const char* class_name, OsWindowProc procedure, unsigned class_style,
                               int icon_id);
